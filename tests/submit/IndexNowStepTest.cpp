// The end-of-batch IndexNow step over stand-in ports with a clock of their own (so no
// case sleeps through a 429's waits): which rows go and which do not, each host's key
// file, the requests and their bodies, every answer's outcome and log lines, the 429
// retries with and without Retry-After, the holds, and the stop.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "submit/IndexNowStep.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kKey = "Key-12345678";
constexpr std::string_view kEndpoint = "https://indexnow.test/indexnow";

struct Posted {
  std::string url;
  nlohmann::json body;
};

// The network and the clock: key files by address, answers taken in order (then 200),
// and waits that move the clock instead of sleeping.
class Ports final : public IndexNowPorts {
 public:
  std::map<std::string, std::string> keyFiles;  // address -> body; missing: a 404
  std::vector<IndexNowPosted> answers;          // the next answers; then 200
  std::vector<std::string> keyFileGets;
  std::vector<Posted> posts;
  std::vector<std::chrono::milliseconds> waits;
  std::vector<std::chrono::seconds> postDeadlines;
  Clock::time_point now = Clock::time_point(1000h);
  std::optional<Clock::time_point> stoppedAt;
  std::atomic<bool>* stopInWait = nullptr;  // set: a wait is where the stop comes

  KeyFileGot GetKeyFile(std::string_view address, std::chrono::milliseconds) override {
    keyFileGets.emplace_back(address);
    const auto it = keyFiles.find(std::string(address));
    if (it == keyFiles.end()) return {false, {}, "HTTP 404"};
    return {true, it->second, {}};
  }
  IndexNowPosted PostJson(std::string_view url, std::string_view body, std::chrono::seconds deadline) override {
    posts.push_back({std::string(url), nlohmann::json::parse(body, nullptr, false)});
    postDeadlines.push_back(deadline);
    now += 1s;
    if (answers.empty()) return {200, "200 OK", {}};
    IndexNowPosted answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  Text ToUtf8(std::string_view text) override { return text.find('\xFF') == std::string_view::npos ? Text(text) : Text(); }
  Text FromUtf8(std::string_view text) override { return Text(text); }
  Clock::time_point Now() override { return now; }
  bool WaitFor(std::chrono::milliseconds wait) override {
    waits.push_back(wait);
    if (stopInWait) {
      stopInWait->store(true);
      stoppedAt = now;
      return false;
    }
    now += wait;
    return true;
  }
  std::optional<Clock::time_point> StoppedAt() override { return stoppedAt; }

  [[nodiscard]] std::vector<std::string> UrlsPosted(std::size_t i) const {
    std::vector<std::string> urls;
    for (const auto& u : posts.at(i).body["urlList"]) urls.push_back(u.get<std::string>());
    return urls;
  }
};

class Log final : public LogPort {
 public:
  std::set<std::string> logged;
  std::vector<std::string> appended;
  std::map<std::string, LogHold> holdElsewhere;
  std::vector<std::string> released;

  bool IsLogged(std::string_view url) override { return logged.count(std::string(url)) != 0; }
  bool Append(std::string_view url) override {
    appended.emplace_back(url);
    logged.insert(std::string(url));
    return true;
  }
  LogHold Hold(std::string_view url, const std::atomic<bool>&) override {
    const auto it = holdElsewhere.find(std::string(url));
    return it == holdElsewhere.end() ? LogHold::kHeld : it->second;
  }
  void Release(std::string_view url) noexcept override { released.emplace_back(url); }
};

IndexNowSettings Settings(std::string keyLocation = {}) {
  return {Text(kKey), std::move(keyLocation), Text(kEndpoint)};
}

std::vector<IndexNowRow> Rows(const std::vector<std::string>& urls) {
  std::vector<IndexNowRow> rows;
  for (std::size_t i = 0; i < urls.size(); ++i) rows.push_back({static_cast<int>(i) * 2, urls[i]});
  return rows;
}

class IndexNowStep : public testing::Test {
 protected:
  IndexNowResult Run(const std::vector<std::string>& urls, const IndexNowSettings& settings = Settings()) {
    const std::vector<IndexNowRow> rows = Rows(urls);
    return RunIndexNow(rows, settings, ports_, log_, stop_);
  }
  void KeyFileAt(const std::string& address, std::string body = std::string(kKey)) {
    ports_.keyFiles[address] = std::move(body);
  }

  Ports ports_;
  Log log_;
  std::atomic<bool> stop_{false};
};

TEST_F(IndexNowStep, SubmitsEachUrlOnceAndLogsIt) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  log_.logged.insert("https://a.test/old");
  const IndexNowResult result =
      Run({"https://a.test/1", "https://a.test/old", "https://a.test/1", "https://a.test/2"});
  ASSERT_EQ(ports_.posts.size(), 1u);
  EXPECT_EQ(ports_.posts[0].url, kEndpoint);
  EXPECT_EQ(ports_.posts[0].body["host"], "a.test");
  EXPECT_EQ(ports_.posts[0].body["key"], kKey);
  EXPECT_FALSE(ports_.posts[0].body.contains("keyLocation"));
  EXPECT_EQ(ports_.UrlsPosted(0), (std::vector<std::string>{"https://a.test/1", "https://a.test/2"}));
  EXPECT_EQ(log_.appended, (std::vector<std::string>{"https://a.test/1", "https://a.test/2"}));
  EXPECT_EQ(log_.released, log_.appended);
  ASSERT_EQ(result.reports.size(), 4u);
  const IndexNowOutcome expected[] = {IndexNowOutcome::kSubmitted, IndexNowOutcome::kAlreadySubmitted,
                                      IndexNowOutcome::kSubmitted, IndexNowOutcome::kSubmitted};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(result.reports[i].row, static_cast<int>(i) * 2);
    EXPECT_EQ(result.reports[i].outcome, expected[i]) << i;
  }
  EXPECT_EQ(result.reports[1].text, "未提交（已提交过）");
  EXPECT_EQ(result.reports[0].text, "已提交");
  EXPECT_EQ(result.submitted, 3);
  EXPECT_EQ(result.failed, 0);
  EXPECT_TRUE(result.keyProblems.empty());
}

TEST_F(IndexNowStep, AHostWhoseKeyFileFailsSendsNothingAndTheOtherGoes) {
  KeyFileAt("https://good.test/Key-12345678.txt", "\xEF\xBB\xBFKey-12345678\r\n");
  KeyFileAt("https://wrong.test/Key-12345678.txt", "another-key");
  const IndexNowResult result = Run({"https://wrong.test/1", "https://good.test/1", "https://missing.test/1",
                                     "https://wrong.test/2"});
  ASSERT_EQ(ports_.posts.size(), 1u);
  EXPECT_EQ(ports_.posts[0].body["host"], "good.test");
  EXPECT_EQ(result.reports[1].outcome, IndexNowOutcome::kSubmitted);
  for (const std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(result.reports[i].outcome, IndexNowOutcome::kFailed) << i;
  EXPECT_EQ(result.reports[0].text, "IndexNow 未提交：密钥文件的内容不是该密钥：https://wrong.test/Key-12345678.txt");
  EXPECT_EQ(result.reports[3].text, result.reports[0].text);
  EXPECT_EQ(result.reports[2].text,
            "IndexNow 未提交：密钥文件无法获取（HTTP 404）：https://missing.test/Key-12345678.txt");
  ASSERT_EQ(result.keyProblems.size(), 2u);
  EXPECT_EQ(result.keyProblems[0].host, "wrong.test");
  EXPECT_EQ(result.keyProblems[1].host, "missing.test");
  EXPECT_EQ(result.failed, 3);
  EXPECT_EQ(result.submitted, 1);
  EXPECT_EQ(log_.appended, (std::vector<std::string>{"https://good.test/1"}));
  // Each key file once, though wrong.test has two rows.
  EXPECT_EQ(ports_.keyFileGets.size(), 3u);
}

TEST_F(IndexNowStep, AKeyLocationCoversOnlyItsFolder) {
  const std::string location = "https://a.test/news/Key-12345678.txt";
  KeyFileAt(location);
  const IndexNowResult result =
      Run({"https://a.test/news/1", "https://a.test/sport/2", "https://b.test/news/3"}, Settings(location));
  ASSERT_EQ(ports_.posts.size(), 1u);
  EXPECT_EQ(ports_.posts[0].body["keyLocation"], location);
  EXPECT_EQ(ports_.UrlsPosted(0), (std::vector<std::string>{"https://a.test/news/1"}));
  EXPECT_EQ(ports_.keyFileGets, (std::vector<std::string>{location}));
  EXPECT_EQ(result.reports[0].outcome, IndexNowOutcome::kSubmitted);
  for (const std::size_t i : {1u, 2u}) {
    EXPECT_EQ(result.reports[i].text, "IndexNow 未提交：网址不在密钥文件（indexnow_keylocation）所在的目录下") << i;
  }
}

TEST_F(IndexNowStep, RowsThatCannotGoSayWhy) {
  const IndexNowResult result = Run({"ftp://a.test/1", "https://a.test/\xFF"});
  EXPECT_TRUE(ports_.posts.empty());
  EXPECT_TRUE(ports_.keyFileGets.empty());
  EXPECT_EQ(result.reports[0].text, "IndexNow 未提交：网址不是 http 或 https 地址");
  EXPECT_EQ(result.reports[1].text, "IndexNow 未提交：网址无法转换为 UTF-8");
  EXPECT_EQ(result.failed, 2);
}

TEST_F(IndexNowStep, EachAnswerGivesItsOutcomeAndOnlyAnAcceptedOneIsLogged) {
  struct Case {
    IndexNowPosted answer;
    IndexNowOutcome outcome;
    std::string text;
  };
  const Case cases[] = {
      {{200, "200 OK", {}}, IndexNowOutcome::kSubmitted, "已提交"},
      {{202, "202 Accepted", {}}, IndexNowOutcome::kReceived, "已接收（待验证密钥）"},
      {{400, "400 Bad Request", {}}, IndexNowOutcome::kFailed, "IndexNow 拒绝：请求格式错误 (400)"},
      {{403, "403 Forbidden", {}}, IndexNowOutcome::kFailed, "IndexNow 拒绝：密钥无效 (403)"},
      {{422, "422 Unprocessable Entity", {}}, IndexNowOutcome::kFailed,
       "IndexNow 拒绝：网址不属于该主机或密钥与协议不符 (422)"},
      {{0, "711 发送请求失败!", {}}, IndexNowOutcome::kFailed, "IndexNow 未提交：711 发送请求失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ports ports;
    Log log;
    ports.keyFiles["https://a.test/Key-12345678.txt"] = std::string(kKey);
    ports.answers = {c.answer};
    const std::vector<IndexNowRow> rows = Rows({"https://a.test/1"});
    const IndexNowResult result = RunIndexNow(rows, Settings(), ports, log, stop_);
    EXPECT_EQ(ports.posts.size(), 1u);  // none of these is tried again
    EXPECT_EQ(result.reports[0].outcome, c.outcome);
    EXPECT_EQ(result.reports[0].text, c.text);
    EXPECT_EQ(log.appended.size(), c.outcome == IndexNowOutcome::kFailed ? 0u : 1u);
    EXPECT_EQ(log.released.size(), 1u);
  }
}

TEST_F(IndexNowStep, A429WaitsItsRetryAfterAndGoesAgain) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  ports_.answers = {{429, "429 Too Many Requests", "5"}, {429, "429 Too Many Requests", "1"}};
  const IndexNowResult result = Run({"https://a.test/1"});
  EXPECT_EQ(ports_.posts.size(), 3u);
  EXPECT_EQ(ports_.waits, (std::vector<std::chrono::milliseconds>{5s, 1s}));
  EXPECT_EQ(result.reports[0].outcome, IndexNowOutcome::kSubmitted);
  EXPECT_EQ(log_.appended.size(), 1u);
}

TEST_F(IndexNowStep, A429WithoutRetryAfterWaitsTwoFourEightThenGivesUp) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  ports_.answers.assign(5, {429, "429 Too Many Requests", {}});
  const IndexNowResult result = Run({"https://a.test/1"});
  EXPECT_EQ(ports_.posts.size(), 4u);  // the first and three more
  EXPECT_EQ(ports_.waits, (std::vector<std::chrono::milliseconds>{2s, 4s, 8s}));
  EXPECT_EQ(result.reports[0].text, "IndexNow 拒绝：请求过多 (429)");
  EXPECT_EQ(result.failed, 1);
  EXPECT_TRUE(log_.appended.empty());
}

TEST_F(IndexNowStep, A429AskingForTooLongIsNotWaitedOut) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  ports_.answers = {{429, "429 Too Many Requests", "3600"}};
  const IndexNowResult result = Run({"https://a.test/1"});
  EXPECT_EQ(ports_.posts.size(), 1u);
  EXPECT_TRUE(ports_.waits.empty());
  EXPECT_EQ(result.reports[0].text, "IndexNow 拒绝：请求过多 (429)");
}

TEST_F(IndexNowStep, AStopDuringA429sWaitEndsItWithoutAnotherRequest) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  ports_.answers.assign(3, {429, "429 Too Many Requests", "30"});
  ports_.stopInWait = &stop_;
  const IndexNowResult result = Run({"https://a.test/1"});
  EXPECT_EQ(ports_.posts.size(), 1u);
  EXPECT_EQ(ports_.waits.size(), 1u);
  EXPECT_EQ(result.reports[0].text, "IndexNow 拒绝：请求过多 (429)");
}

TEST_F(IndexNowStep, AfterAStopTheRequestsKeepWithinTheStopsAllowance) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  KeyFileAt("https://b.test/Key-12345678.txt");
  stop_ = true;
  ports_.stoppedAt = ports_.now - 50s;  // 10 s of the 60 are left
  const IndexNowResult result = Run({"https://a.test/1"});
  ASSERT_EQ(ports_.postDeadlines.size(), 1u);
  EXPECT_EQ(ports_.postDeadlines[0], 10s);
  EXPECT_EQ(result.reports[0].outcome, IndexNowOutcome::kSubmitted);

  ports_.stoppedAt = ports_.now - 60s;  // none left
  const IndexNowResult late = Run({"https://b.test/2"});
  EXPECT_EQ(ports_.posts.size(), 1u);
  EXPECT_EQ(late.reports[0].text, "IndexNow 未提交：已停止");
  EXPECT_TRUE(late.keyProblems.empty());  // not even the key file was fetched
  EXPECT_EQ(ports_.keyFileGets.size(), 1u);
}

// The key file checked with the first request of a host, the stop's time runs out: the
// host's later requests are neither held nor sent.
TEST_F(IndexNowStep, ARequestWithoutTimeLeftIsNotHeld) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  std::vector<std::string> urls;
  for (int i = 0; i < 10001; ++i) urls.push_back("https://a.test/p/" + std::to_string(i));
  ports_.stoppedAt = ports_.now - 59s;  // the first POST takes the last second
  stop_ = true;
  const IndexNowResult result = Run(urls);
  EXPECT_EQ(ports_.posts.size(), 1u);
  EXPECT_EQ(result.submitted, 10000);
  EXPECT_EQ(result.reports.back().text, "IndexNow 未提交：已停止");
  EXPECT_EQ(log_.released.size(), 10000u);  // the second request's URL was never held
}

TEST_F(IndexNowStep, AUrlAnotherProgramHoldsOrLoggedIsNotSent) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  log_.holdElsewhere["https://a.test/busy"] = LogHold::kBusy;
  log_.holdElsewhere["https://a.test/done"] = LogHold::kLoggedElsewhere;
  log_.holdElsewhere["https://a.test/stopped"] = LogHold::kCancelled;
  const IndexNowResult result =
      Run({"https://a.test/busy", "https://a.test/done", "https://a.test/1", "https://a.test/stopped"});
  ASSERT_EQ(ports_.posts.size(), 1u);
  EXPECT_EQ(ports_.UrlsPosted(0), (std::vector<std::string>{"https://a.test/1"}));
  EXPECT_EQ(result.reports[0].text, "IndexNow 未提交：另一个程序正在提交此网址");
  EXPECT_EQ(result.reports[1].outcome, IndexNowOutcome::kAlreadySubmitted);
  EXPECT_EQ(result.reports[3].text, "IndexNow 未提交：已停止");
  // Only what was held is let go.
  EXPECT_EQ(log_.released, (std::vector<std::string>{"https://a.test/1"}));
}

TEST_F(IndexNowStep, TenThousandAndOneUrlsGoInTwoRequests) {
  KeyFileAt("https://a.test/Key-12345678.txt");
  std::vector<std::string> urls;
  for (int i = 0; i < 10001; ++i) urls.push_back("https://a.test/p/" + std::to_string(i));
  const IndexNowResult result = Run(urls);
  ASSERT_EQ(ports_.posts.size(), 2u);
  EXPECT_EQ(ports_.posts[0].body["urlList"].size(), 10000u);
  EXPECT_EQ(ports_.UrlsPosted(1), (std::vector<std::string>{"https://a.test/p/10000"}));
  EXPECT_EQ(result.submitted, 10001);
  EXPECT_EQ(ports_.keyFileGets.size(), 1u);
}

}  // namespace
