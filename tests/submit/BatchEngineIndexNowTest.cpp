// The engine's end-of-batch IndexNow step over stand-in services and logs: the rows
// that passed (and those logged before) submitted once, after every row's report and
// before the batch's end; invalid rows and a check submit nothing; a second batch
// submits nothing again; a stop submits what was validated; a stop ends a 429's wait;
// and the record gets each outcome that sent something.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "submit/BatchEngine.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kValidator = "https://validator.test/validator/validate";
constexpr std::string_view kEndpoint = "http://push.test/urls?site=s&token=t";
constexpr std::string_view kIndexNow = "https://indexnow.test/indexnow";
constexpr std::string_view kKey = "Key-12345678";

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The validator passes every page but those whose address holds "invalid"; the push
// endpoint accepts every push; the IndexNow endpoint answers from a list (then 200).
// A validator request for the gated page waits until the gate opens.
class Services final : public SubmitServices {
 public:
  std::unique_ptr<RowExchange> NewExchange() override { return std::make_unique<Exchange>(*this); }
  std::unique_ptr<IndexNowExchange> NewIndexNowExchange() override { return std::make_unique<IndexNowEnd>(*this); }
  Text ToUtf8(std::string_view text) override { return Text(text); }
  Text FromUtf8(std::string_view bytes) override { return Text(bytes); }

  // A validator request whose (form-encoded) body holds this waits at the gate.
  void Gate(std::string part) {
    std::lock_guard<std::mutex> lock(mutex_);
    gate_ = std::move(part);
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      gate_.clear();
    }
    changed_.notify_all();
  }
  void Answer(std::vector<IndexNowPosted> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = std::move(answers);
  }
  [[nodiscard]] bool GateReached() {
    std::lock_guard<std::mutex> lock(mutex_);
    return gateReached_;
  }
  [[nodiscard]] std::vector<std::vector<std::string>> Submissions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return submissions_;
  }
  [[nodiscard]] int KeyFileGets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keyFileGets_;
  }

 private:
  class Exchange final : public RowExchange {
   public:
    explicit Exchange(Services& s) : s_(s) {}
    Text Post(std::string_view url, std::string_view body, Text& statusText) override {
      statusText = "200 OK";
      if (url != kValidator) return "{\"success\":1}";
      std::unique_lock<std::mutex> lock(s_.mutex_);
      if (!s_.gate_.empty() && body.find(s_.gate_) != std::string_view::npos) {
        s_.gateReached_ = true;
        s_.changed_.wait(lock, [this] { return s_.gate_.empty(); });
      }
      return body.find("invalid") == std::string_view::npos ? "[]" : "[{\"code\":\"1\"}]";
    }

   private:
    Services& s_;
  };
  class IndexNowEnd final : public IndexNowExchange {
   public:
    explicit IndexNowEnd(Services& s) : s_(s) {}
    KeyFileGot GetKeyFile(std::string_view, std::chrono::milliseconds) override {
      std::lock_guard<std::mutex> lock(s_.mutex_);
      ++s_.keyFileGets_;
      return {true, std::string(kKey), {}};
    }
    IndexNowPosted PostJson(std::string_view url, std::string_view body, std::chrono::seconds) override {
      std::lock_guard<std::mutex> lock(s_.mutex_);
      EXPECT_EQ(url, kIndexNow);
      std::vector<std::string> urls;
      const nlohmann::json parsed = nlohmann::json::parse(body);
      for (const auto& u : parsed["urlList"]) urls.push_back(u.get<std::string>());
      s_.submissions_.push_back(std::move(urls));
      if (s_.answers_.empty()) return {200, "200 OK", {}};
      IndexNowPosted answer = s_.answers_.front();
      s_.answers_.erase(s_.answers_.begin());
      return answer;
    }

   private:
    Services& s_;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string gate_;
  bool gateReached_ = false;
  std::vector<IndexNowPosted> answers_;
  std::vector<std::vector<std::string>> submissions_;
  int keyFileGets_ = 0;
};

// A log no other program shares: what it was opened with, and what was appended.
class Log final : public LogPort {
 public:
  explicit Log(std::set<std::string> logged = {}) : logged_(std::move(logged)) {}
  bool IsLogged(std::string_view url) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return logged_.count(std::string(url)) != 0;
  }
  bool Append(std::string_view url) override {
    std::lock_guard<std::mutex> lock(mutex_);
    logged_.insert(std::string(url));
    appended_.emplace_back(url);
    return true;
  }
  [[nodiscard]] std::vector<std::string> Appended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return appended_;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> logged_;
  std::vector<std::string> appended_;
};

// The record: the IndexNow lines it was handed.
class Recorder final : public RowRecorder {
 public:
  bool Record(const RowReport&, std::string_view, bool) override { return true; }
  std::optional<int> AcceptedToday() override { return std::nullopt; }
  bool RecordIndexNow(const RowReport& row, const IndexNowRowReport& report, std::string_view url) override {
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(row.row, report.row);
    EXPECT_EQ(url, kIndexNow);
    lines.push_back(report.text);
    return true;
  }
  std::mutex mutex_;
  std::vector<Text> lines;
};

// Every call in order: "row N", "indexnow N TEXT", "end".
class Listener final : public EngineListener {
 public:
  void OnRowDone(BatchId, const RowReport& report) override { Add("row " + std::to_string(report.row)); }
  void OnIndexNowDone(BatchId, const IndexNowRowReport& report) override {
    Add("indexnow " + std::to_string(report.row) + " " + report.text);
  }
  void OnBatchEnded(BatchId, const BatchSummary& summary) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      summary_ = summary;
    }
    Add("end");
  }
  [[nodiscard]] std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  [[nodiscard]] BatchSummary Summary() {
    std::lock_guard<std::mutex> lock(mutex_);
    return summary_;
  }
  // The IndexNow calls, in order.
  [[nodiscard]] std::vector<std::string> IndexNowCalls() {
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
      if (c.rfind("indexnow ", 0) == 0) out.push_back(c);
    }
    return out;
  }

 private:
  void Add(std::string call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
  BatchSummary summary_;
};

BatchJob Job(std::initializer_list<const char*> urls, int threads = 3) {
  BatchJob job;
  for (const char* url : urls) job.urls.Add(url);
  job.endpoint = Text(kEndpoint);
  job.threads = threads;
  job.indexNow = IndexNowSettings{Text(kKey), {}, Text(kIndexNow)};
  return job;
}

class EngineIndexNow : public testing::Test {
 protected:
  void RunToEnd(BatchJob job) {
    ASSERT_TRUE(engine_.Start(std::move(job)));
    ASSERT_TRUE(engine_.WaitUntilEnded(60s));
  }

  Services services_;
  Log successLog_{{"https://a.test/logged"}};
  Log indexNowLog_;
  Recorder recorder_;
  Listener listener_;
  BatchEngine engine_{listener_, services_, successLog_, recorder_, indexNowLog_, kValidator};
};

TEST_F(EngineIndexNow, SubmitsThePassedAndLoggedRowsOnceAfterEveryRowBeforeTheEnd) {
  RunToEnd(Job({"https://a.test/1", "https://a.test/invalid/2", "https://a.test/1", "https://a.test/logged"}));
  const std::vector<std::vector<std::string>> submitted = services_.Submissions();
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(std::set<std::string>(submitted[0].begin(), submitted[0].end()),
            (std::set<std::string>{"https://a.test/1", "https://a.test/logged"}));
  EXPECT_EQ(submitted[0].size(), 2u);  // the repeated row's URL went once
  EXPECT_EQ(services_.KeyFileGets(), 1);

  const std::vector<std::string> calls = listener_.Calls();
  ASSERT_EQ(calls.size(), 8u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(calls[i].rfind("row ", 0), 0u) << calls[i];
  // In the job's order; the invalid row gets no IndexNow report.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.begin() + 7),
            (std::vector<std::string>{"indexnow 0 已提交", "indexnow 2 已提交", "indexnow 3 已提交"}));
  EXPECT_EQ(calls.back(), "end");
  const BatchSummary summary = listener_.Summary();
  EXPECT_TRUE(summary.indexNowOn);
  EXPECT_EQ(summary.indexNowSubmitted, 3);
  EXPECT_EQ(summary.indexNowFailed, 0);
  EXPECT_EQ(summary.pushed, 1);
  EXPECT_EQ(summary.repeated, 2);
  EXPECT_EQ(indexNowLog_.Appended().size(), 2u);
  EXPECT_EQ(successLog_.Appended(), (std::vector<std::string>{"https://a.test/1"}));
  EXPECT_EQ(recorder_.lines.size(), 3u);
}

TEST_F(EngineIndexNow, ASecondBatchSubmitsNothingAgain) {
  RunToEnd(Job({"https://a.test/1", "https://a.test/2"}));
  RunToEnd(Job({"https://a.test/2", "https://a.test/1"}));
  EXPECT_EQ(services_.Submissions().size(), 1u);
  const std::vector<std::string> calls = listener_.IndexNowCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2], "indexnow 0 未提交（已提交过）");
  EXPECT_EQ(calls[3], "indexnow 1 未提交（已提交过）");
  EXPECT_EQ(listener_.Summary().indexNowSubmitted, 0);
  // Nothing was sent: the record gets no line of them.
  EXPECT_EQ(recorder_.lines.size(), 2u);
}

TEST_F(EngineIndexNow, ACheckSubmitsNothing) {
  BatchJob job = Job({"https://a.test/1"});
  job.checkOnly = true;
  RunToEnd(std::move(job));
  EXPECT_TRUE(services_.Submissions().empty());
  EXPECT_TRUE(listener_.IndexNowCalls().empty());
  EXPECT_FALSE(listener_.Summary().indexNowOn);
  EXPECT_EQ(listener_.Calls().back(), "end");
}

TEST_F(EngineIndexNow, AStopSubmitsWhatWasValidatedUntilThen) {
  services_.Gate("a.test%2F2");
  ASSERT_TRUE(engine_.Start(Job({"https://a.test/1", "https://a.test/2", "https://a.test/3", "https://a.test/4"}, 1)));
  ASSERT_TRUE(WaitFor([&] { return services_.GateReached(); }));
  engine_.Stop();
  services_.Open();  // row 2 passes after the stop: it is not pushed, but it was validated
  ASSERT_TRUE(engine_.WaitUntilEnded(60s));
  const std::vector<std::vector<std::string>> submitted = services_.Submissions();
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0], (std::vector<std::string>{"https://a.test/1", "https://a.test/2"}));
  EXPECT_EQ(listener_.IndexNowCalls(), (std::vector<std::string>{"indexnow 0 已提交", "indexnow 1 已提交"}));
  EXPECT_EQ(listener_.Summary().end, BatchEnd::kStopped);
  EXPECT_EQ(listener_.Summary().notSent, 3);
}

TEST_F(EngineIndexNow, AStopEndsA429sWaitAtOnce) {
  services_.Answer({{429, "429 Too Many Requests", "60"}, {429, "429 Too Many Requests", "60"}});
  ASSERT_TRUE(engine_.Start(Job({"https://a.test/1"})));
  ASSERT_TRUE(WaitFor([&] { return services_.Submissions().size() == 1; }));
  engine_.Stop();
  // The answer asked for a minute: the batch ends well within it.
  ASSERT_TRUE(engine_.WaitUntilEnded(30s));
  EXPECT_EQ(services_.Submissions().size(), 1u);
  EXPECT_EQ(listener_.IndexNowCalls(), (std::vector<std::string>{"indexnow 0 IndexNow 拒绝：请求过多 (429)"}));
  EXPECT_EQ(listener_.Summary().indexNowFailed, 1);
  EXPECT_TRUE(indexNowLog_.Appended().empty());
}

TEST_F(EngineIndexNow, AnEngineWithoutTheIndexNowLogLeavesTheJobsIndexNowUnused) {
  Listener listener;
  BatchEngine plain(listener, services_, successLog_, recorder_, kValidator);
  ASSERT_TRUE(plain.Start(Job({"https://a.test/1"})));
  ASSERT_TRUE(plain.WaitUntilEnded(60s));
  EXPECT_TRUE(services_.Submissions().empty());
  EXPECT_TRUE(listener.IndexNowCalls().empty());
  EXPECT_FALSE(listener.Summary().indexNowOn);
}

}  // namespace
