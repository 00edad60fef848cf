// IndexNow against the real peers: the program's JSON POST and key file GET on the wire
// (content type, body, status, Retry-After); the engine's end-of-batch step over the
// program's services and real log files (what passed goes once, indexnow.txt holds
// what the endpoint accepted, a second batch sends nothing); and quenlo-cli with
// IndexNow set in mip_push.ini: a right key file, a wrong one, a second run, a key that
// breaks the rule and --no-indexnow, each with the MIP pushes beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ConsoleRun.h"
#include "LedgerFiles.h"
#include "PeersClient.h"
#include "base/Encoding.h"
#include "harness/OneProcessor.h"
#include "harness/TestSupport.h"
#include "submit/BatchEngine.h"
#include "submit/ProgramServices.h"
#include "submit/PushLedger.h"
#include "submit/SuccessLog.h"

namespace {

using e2e::ConsoleResult;
using e2e::RunConsole;

// In C++20 a u8 literal is made of char8_t, which does not convert to std::string by itself. The
// bytes are copied unchanged, and the length comes from the view, so no terminator is needed.
std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }
std::string Site(const std::string& path) { return std::string(e2e::kSiteRoot) + path; }
std::wstring Wide(const std::string& utf8) { return Utf16FromUtf8(utf8); }
std::string Gbk(const std::string& utf8) { return GbkFromUtf8(utf8); }

// Splits at CRLF. Text that ends with CRLF gives no empty last line: "a\r\nb\r\n" and "a\r\nb"
// both give two lines, and empty text gives none. An empty line in the middle is kept, so a stray
// blank line still changes the counts the tests check.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines without their order but with their number: a URL written or sent twice does not
// compare equal to the same URL once, as it would with a plain set.
std::multiset<std::string> Bag(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  return {lines.begin(), lines.end()};
}

// A number after "name": in the peers' JSON; -1 when there is none.
int NumberAfter(const std::string& json, const std::string& name, std::size_t from = 0) {
  // The quotes and the colon belong to the search, so a longer name that merely contains this one
  // does not match. They are also the 3 added below: for "requests" the number starts 8 + 3 = 11
  // characters after the match, and atoi stops at the first character that is no digit.
  const std::size_t at = json.find("\"" + name + "\":", from);
  if (at == std::string::npos) return -1;
  return std::atoi(json.c_str() + at + name.size() + 3);
}

// Puts the peers into a known state before each test. A fatal failure in SetUp keeps the test body
// from running, so peers that do not answer show up as that one message. In the tests below, pages
// under /invalid/ are the ones that fail validation.
class IndexNowPeers : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peers_.Reset("{\"validator\":{\"mode\":\"byname\"}}")) << "the test peers do not answer";
  }
  e2e::PeersClient peers_;
};

// --- the wire -------------------------------------------------------------------------

class IndexNowWire : public IndexNowPeers {
 protected:
  // The exchange comes from the services and is declared after them, so it is destroyed first.
  // Keep this order.
  std::unique_ptr<SubmitServices> services_ = MakeProgramServices();
  std::unique_ptr<IndexNowExchange> exchange_ = services_->NewIndexNowExchange();
};

// The same exchange object serves both endpoints and three answers on each, so a status or a
// Retry-After left over from an earlier request would show in a later one.
TEST_F(IndexNowWire, ThePostIsJsonInUtf8AndTheAnswerGivesItsStatusAndRetryAfter) {
  ASSERT_TRUE(e2e::PeersClient::PutKeyFile("wire-key-0001.txt", "wire-key-0001"));
  // The escaped bytes E6 96 B0 are one Chinese character in UTF-8. Written as bytes, they do not
  // depend on the encoding the compiler assumes for the source.
  const std::string body = "{\"host\":\"site.quenlo.test:18201\",\"key\":\"wire-key-0001\",\"urlList\":[\"" +
                           Site("/wire/\xE6\x96\xB0.html") + "\"]}";
  for (const char* endpoint : {e2e::kIndexNowUrl, e2e::kIndexNowTlsUrl}) {
    SCOPED_TRACE(endpoint);
    // Starts each endpoint with an empty record. Without it the second round would find the first
    // round's URL among the accepted ones, and the count after the loop would be 6 instead of 3.
    ASSERT_TRUE(peers_.Reset("{}"));
    const IndexNowPosted accepted = exchange_->PostJson(endpoint, body, std::chrono::seconds(60));
    EXPECT_EQ(accepted.status, 200) << accepted.statusText;
    EXPECT_EQ(accepted.statusText, "200 OK");
    EXPECT_EQ(accepted.retryAfter, "");
    const std::string record = peers_.IndexNowRecord();
    EXPECT_NE(record.find("\"contentType\":\"application/json; charset=utf-8\""), std::string::npos) << record;
    // The peer read the body's URL back as the UTF-8 it was.
    EXPECT_EQ(peers_.IndexNowAccepted(), Site("/wire/\xE6\x96\xB0.html") + "\r\n");

    ASSERT_TRUE(peers_.Configure("{\"indexnow\":{\"status\":429,\"retryAfter\":\"7\"}}"));
    const IndexNowPosted busy = exchange_->PostJson(endpoint, body, std::chrono::seconds(60));
    EXPECT_EQ(busy.status, 429);
    EXPECT_EQ(busy.retryAfter, "7");
    // Sets retryAfter back to empty explicitly, since the step before set it to 7; the check below
    // wants a refusal that carries no such value.
    ASSERT_TRUE(peers_.Configure("{\"indexnow\":{\"status\":422,\"retryAfter\":\"\"}}"));
    const IndexNowPosted refused = exchange_->PostJson(endpoint, body, std::chrono::seconds(60));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.retryAfter, "");
  }
  // The last round's three requests, each past the peer's check of the method, the
  // content type and the JSON's shape (which answers 400 or 405 itself).
  const std::string record = peers_.IndexNowRecord();
  EXPECT_EQ(NumberAfter(record, "requests"), 3);
  EXPECT_EQ(record.find("\"status\":400"), std::string::npos) << record;
}

TEST_F(IndexNowWire, AKeyFileComesAsItsBytesAndAMissingOneSaysWhy) {
  // A byte order mark in front and a line end behind: the exchange must hand both on untouched,
  // since judging the content is not its task. The "w" after \xBF is no hex digit, so the escape
  // ends where it should.
  ASSERT_TRUE(e2e::PeersClient::PutKeyFile("wire-key-0002.txt", "\xEF\xBB\xBFwire-key-0002\r\n"));
  const KeyFileGot got = exchange_->GetKeyFile(Site("/wire-key-0002.txt"), std::chrono::seconds(15));
  EXPECT_TRUE(got.got) << got.failure;
  EXPECT_EQ(got.body, "\xEF\xBB\xBFwire-key-0002\r\n");
  ASSERT_TRUE(e2e::PeersClient::RemoveKeyFile("wire-key-0002.txt"));
  // The same address again, now without its file: the failure text has to name the status, so that
  // a user can tell a missing file from a failed connection.
  const KeyFileGot missing = exchange_->GetKeyFile(Site("/wire-key-0002.txt"), std::chrono::seconds(15));
  EXPECT_FALSE(missing.got);
  EXPECT_NE(missing.failure.find("404"), std::string::npos) << missing.failure;
}

// --- the engine over the program's services -----------------------------------------

// Each row's reports, and the end.
class Collector final : public EngineListener {
 public:
  void OnRowDone(BatchId, const RowReport& report) override {
    std::lock_guard<std::mutex> lock(mutex_);
    rows[report.row] = report.returned;
  }
  void OnIndexNowDone(BatchId, const IndexNowRowReport& report) override {
    std::lock_guard<std::mutex> lock(mutex_);
    indexNow[report.row] = report.text;
  }
  void OnBatchEnded(BatchId, const BatchSummary& s) override {
    std::lock_guard<std::mutex> lock(mutex_);
    summary = s;
  }
  // Guards the three members below while the engine reports. The tests read them without the lock,
  // which holds only because Run has returned by then and its engine is gone. The maps are keyed
  // by row, so a row reported twice still counts once.
  std::mutex mutex_;
  std::map<int, Text> rows;
  std::map<int, Text> indexNow;
  BatchSummary summary;
};

class IndexNowEngine : public IndexNowPeers {
 protected:
  // The job takes its URLs and endpoint in GBK, while the tests hold the URLs in UTF-8 and the
  // endpoint in UTF-16, hence the two conversions.
  BatchJob Job(const std::vector<std::string>& urls) {
    BatchJob job;
    for (const std::string& url : urls) job.urls.Add(Gbk(url));
    job.endpoint = GbkFromUtf16(e2e::kEndpointW);
    job.threads = 3;
    job.indexNow = IndexNowSettings{"engine-key-0001", "", e2e::kIndexNowUrl};
    return job;
  }
  // One batch over a new engine on the folder's logs, as each run of a program has.
  void Run(const std::vector<std::string>& urls, Collector& collector) {
    // Everything the engine refers to is declared before it and so outlives it. As all of it is
    // new in each call, a second batch can know of the first only through the files in dir_.
    SuccessLog log;
    SuccessLog indexNowLog(kIndexNowLogName);
    EXPECT_TRUE(log.Open(dir_.path()));
    EXPECT_TRUE(indexNowLog.Open(dir_.path()));
    PushLedger ledger(dir_.path(), LedgerProgram::kConsole);
    const std::unique_ptr<SubmitServices> services = MakeProgramServices();
    BatchEngine engine(collector, *services, log, ledger, indexNowLog);
    EXPECT_TRUE(engine.Start(Job(urls)));
    // The collector is complete only after this wait; the summary is read from it afterwards.
    EXPECT_TRUE(engine.WaitUntilEnded(std::chrono::minutes(3)));
  }

  const testsupport::OneProcessorScope turns_;  // Wine's TLS from several threads
  testsupport::TempDir dir_{L"indexnow-engine"};
};

TEST_F(IndexNowEngine, SubmitsWhatPassedOnceAndASecondBatchNothing) {
  ASSERT_TRUE(e2e::PeersClient::PutKeyFile("engine-key-0001.txt", "engine-key-0001"));
  // This page is in success.txt before the first batch but was never sent to IndexNow. The two
  // logs are independent: the page must still be submitted there.
  const std::string logged = Site("/ie/logged.html");
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), logged + "\r\n"));
  // Rows 0 to 4: a page, an invalid page, row 0's page again, the page already logged, and another
  // page. Rows 0, 2, 3 and 4 get an IndexNow report.
  const std::vector<std::string> urls = {Site("/ie/1.html"), Site("/invalid/ie-2.html"), Site("/ie/1.html"), logged,
                                         Site("/ie/3.html")};
  Collector first;
  Run(urls, first);
  EXPECT_EQ(first.rows.size(), 5u);
  EXPECT_EQ(first.indexNow.size(), 4u);  // not the invalid row
  EXPECT_EQ(first.indexNow.count(1), 0u);
  for (const auto& [row, text] : first.indexNow) EXPECT_EQ(text, "已提交") << row;
  // Counts rows, not URLs: the repeated page makes 4 rows out of the 3 URLs the endpoint receives
  // below.
  EXPECT_EQ(first.summary.indexNowSubmitted, 4);
  EXPECT_EQ(Bag(peers_.IndexNowAccepted()), (std::multiset<std::string>{Site("/ie/1.html"), logged, Site("/ie/3.html")}));
  // indexnow.txt holds what the endpoint accepted, byte for byte up to the order.
  const std::string indexNowTxt = testsupport::ReadBytes(dir_.File(L"indexnow.txt"));
  EXPECT_EQ(Bag(indexNowTxt), Bag(peers_.IndexNowAccepted()));
  EXPECT_TRUE(indexNowTxt.ends_with("\r\n"));
  // All three URLs went in a single request. The count is read again after the second batch and
  // must not have moved.
  EXPECT_EQ(NumberAfter(peers_.IndexNowRecord(), "requests"), 1);

  Collector second;
  Run(urls, second);
  EXPECT_EQ(NumberAfter(peers_.IndexNowRecord(), "requests"), 1);
  for (const auto& [row, text] : second.indexNow) EXPECT_EQ(text, "未提交（已提交过）") << row;
  EXPECT_EQ(second.indexNow.size(), 4u);
  EXPECT_EQ(second.summary.indexNowSubmitted, 0);
  EXPECT_EQ(testsupport::ReadBytes(dir_.File(L"indexnow.txt")), indexNowTxt);
}

// --- quenlo-cli -------------------------------------------------------------------------

class IndexNowConsole : public IndexNowPeers {
 protected:
  // A fatal assertion leaves only the function it stands in, so callers wrap this helper and
  // Publish in ASSERT_NO_FATAL_FAILURE to end the test as well.
  void Settings(const std::string& key, const std::string& more = "") {
    const std::string ini = "[mip_push]\r\napiurl=" + GbkFromUtf16(e2e::kEndpointW) + "\r\nindexnow_key=" + key +
                            "\r\nindexnow_url=" + e2e::kIndexNowUrl + "\r\n" + more;
    ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"mip_push.ini"), ini));
  }
  void Publish(const std::string& name, const std::vector<std::string>& rows) {
    ASSERT_TRUE(peers_.PutSitemap(name, e2e::SitemapOf(rows)));
  }
  // Each call is a new process on the same folder, so what one run knows of an earlier one comes
  // from the files there.
  ConsoleResult Run(const std::string& sitemap, std::vector<std::wstring> more = {}) {
    std::vector<std::wstring> args = {L"--dir", dir_.path(), L"--sitemap", Wide(peers_.SitemapAddress(sitemap)),
                                      L"--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return RunConsole(args);
  }
  // Four fields parted by tabs. The last tab stays when there is no IndexNow text: with an empty
  // indexNow the line ends in a tab.
  static std::string Row(const std::string& status, const std::string& url, const std::u8string& detail,
                         const std::u8string& indexNow) {
    return status + "\t" + url + "\t" + U8(detail) + "\t" + U8(indexNow);
  }
  // Failed and unsubmitted are fixed at 0, so a run with a failed push cannot match. today is the
  // folder's total for the day, not this run's: a second run that only repeats gives (0, 2, 0, 2).
  // The IndexNow part is left to the caller to append.
  static std::string Summary(int pushed, int repeated, int invalid, int today) {
    return U8(u8"批量提交结束：提交成功 ") + std::to_string(pushed) + U8(u8" 条，重复提交 ") + std::to_string(repeated) +
           U8(u8" 条，校验不通过 ") + std::to_string(invalid) + U8(u8" 条，失败 0 条，未提交 0 条，今日共提交成功 ") +
           std::to_string(today) + U8(u8" 条");
  }

  // The Chinese characters in the name take a path beyond ASCII through the command line, the
  // settings and the logs.
  testsupport::TempDir dir_{L"indexnow-控制台"};
};

TEST_F(IndexNowConsole, ARightKeyFileSubmitsThePassedRowsBesideTheirPushes) {
  // The file ends with a line feed the key does not have, and must still count as right.
  ASSERT_TRUE(e2e::PeersClient::PutKeyFile("cli-right-0001.txt", "cli-right-0001\n"));
  ASSERT_NO_FATAL_FAILURE(Settings("cli-right-0001"));
  const std::string chinese = U8(u8"http://site.quenlo.test:18201/新闻/ic.html");
  ASSERT_NO_FATAL_FAILURE(Publish("ic-right", {Site("/ic/1.html"), Site("/invalid/ic-2.html"), chinese}));
  const ConsoleResult run = Run("ic-right");
  EXPECT_EQ(run.exitCode, 1u) << run.err;  // the invalid page
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0], Row("pushed", Site("/ic/1.html"), u8"提交成功", u8"已提交"));
  EXPECT_EQ(lines[1].rfind("invalid\t", 0), 0u) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("\t")) << lines[1];  // no IndexNow field for an invalid row
  EXPECT_EQ(lines[2], Row("pushed", chinese, u8"提交成功", u8"已提交"));
  EXPECT_EQ(lines[3], Summary(2, 0, 1, 2) + U8(u8"；IndexNow 已提交 2 条"));
  EXPECT_EQ(run.err, "");
  // Both engines' records: the peers' and the ledger's.
  EXPECT_EQ(Bag(peers_.Accepted()), (std::multiset<std::string>{Site("/ic/1.html"), chinese}));
  EXPECT_EQ(Bag(peers_.IndexNowAccepted()), Bag(peers_.Accepted()));
  EXPECT_EQ(Bag(testsupport::ReadBytes(dir_.File(L"indexnow.txt"))), Bag(peers_.IndexNowAccepted()));
  const std::vector<LedgerEntry> ledger = e2e::WholeLedgerLines(e2e::TodaysLedgerFile(dir_.path()));
  int mip = 0, indexNow = 0;
  for (const LedgerEntry& entry : ledger) {
    if (entry.engine == "IndexNow") {
      ++indexNow;
      EXPECT_EQ(entry.push, U8(u8"已提交"));
      EXPECT_EQ(entry.site, "push.quenlo.test:18204");
    } else {
      EXPECT_EQ(entry.engine, "MIP");
      ++mip;
    }
  }
  // The ledger has a MIP entry for the invalid page too, so 3 here against 2 for IndexNow, which
  // got only the pages that passed.
  EXPECT_EQ(mip, 3);
  EXPECT_EQ(indexNow, 2);
  const ConsoleResult history = RunConsole({L"--dir", dir_.path(), L"--history", L"--days", L"1"});
  EXPECT_EQ(Lines(history.out),
            (std::vector<std::string>{LedgerDateText(e2e::Today()) +
                                      U8(u8"\t提交成功 2\t校验不通过 1\t失败 0\t剩余额度 -\tIndexNow 2")}));
}

TEST_F(IndexNowConsole, AWrongKeyFileKeepsItsHostBackAndLeavesThePushes) {
  ASSERT_TRUE(e2e::PeersClient::PutKeyFile("cli-wrong-0001.txt", "another-key-0001"));
  ASSERT_NO_FATAL_FAILURE(Settings("cli-wrong-0001"));
  ASSERT_NO_FATAL_FAILURE(Publish("ic-wrong", {Site("/iw/1.html"), Site("/iw/2.html")}));
  const ConsoleResult run = Run("ic-wrong");
  // Both pushes succeeded; the IndexNow failure alone makes the exit code 1.
  EXPECT_EQ(run.exitCode, 1u) << run.err;
  const std::u8string reason = u8"密钥文件的内容不是该密钥：http://site.quenlo.test:18201/cli-wrong-0001.txt";
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], Row("pushed", Site("/iw/1.html"), u8"提交成功", u8"IndexNow 未提交：" + reason));
  EXPECT_EQ(lines[1], Row("pushed", Site("/iw/2.html"), u8"提交成功", u8"IndexNow 未提交：" + reason));
  EXPECT_EQ(lines[2], Summary(2, 0, 0, 2) + U8(u8"；IndexNow 已提交 0 条，失败 2 条"));
  // The rows each carry the reason, but standard error has it once, since both pages share one
  // host.
  EXPECT_EQ(run.err, U8(u8"IndexNow 未提交 site.quenlo.test:18201：" + reason + u8"\r\n"));
  EXPECT_EQ(peers_.Counts().accepted, 2);
  // The key file is checked before anything is posted, so the endpoint saw no request at all.
  EXPECT_EQ(NumberAfter(peers_.IndexNowRecord(), "requests"), 0);
  EXPECT_EQ(testsupport::ReadBytes(dir_.File(L"indexnow.txt")), "");
}

TEST_F(IndexNowConsole, ASecondRunSubmitsNothingAgain) {
  ASSERT_TRUE(e2e::PeersClient::PutKeyFile("cli-again-0001.txt", "cli-again-0001"));
  ASSERT_NO_FATAL_FAILURE(Settings("cli-again-0001"));
  ASSERT_NO_FATAL_FAILURE(Publish("ic-again", {Site("/ia/1.html"), Site("/ia/2.html")}));
  const ConsoleResult first = Run("ic-again");
  EXPECT_EQ(first.exitCode, 0u) << first.err;
  EXPECT_EQ(Lines(first.out).back(), Summary(2, 0, 0, 2) + U8(u8"；IndexNow 已提交 2 条"));
  const ConsoleResult second = Run("ic-again");
  EXPECT_EQ(second.exitCode, 0u) << second.err;
  const std::vector<std::string> lines = Lines(second.out);
  ASSERT_EQ(lines.size(), 3u) << second.out;
  EXPECT_EQ(lines[0], Row("repeated", Site("/ia/1.html"), u8"重复提交", u8"未提交（已提交过）"));
  EXPECT_EQ(lines[1], Row("repeated", Site("/ia/2.html"), u8"重复提交", u8"未提交（已提交过）"));
  EXPECT_EQ(lines[2], Summary(0, 2, 0, 2) + U8(u8"；IndexNow 已提交 0 条"));
  // The peers were not reset between the runs, so this covers both: the one request is the first
  // run's.
  EXPECT_EQ(NumberAfter(peers_.IndexNowRecord(), "requests"), 1);
}

TEST_F(IndexNowConsole, NoIndexNowAndABadKeySubmitNothingToIt) {
  ASSERT_TRUE(e2e::PeersClient::PutKeyFile("cli-off-0001.txt", "cli-off-0001"));
  ASSERT_NO_FATAL_FAILURE(Settings("cli-off-0001"));
  ASSERT_NO_FATAL_FAILURE(Publish("ic-off", {Site("/io/1.html")}));
  const ConsoleResult off = Run("ic-off", {L"--no-indexnow"});
  EXPECT_EQ(off.exitCode, 0u) << off.err;
  // With IndexNow off, the row's last field is empty and the summary has no IndexNow part, not
  // even a zero.
  EXPECT_EQ(Lines(off.out), (std::vector<std::string>{Row("pushed", Site("/io/1.html"), u8"提交成功", u8""),
                                                      Summary(1, 0, 0, 1)}));
  EXPECT_EQ(off.err, "");

  // Seven characters, one short of the minimum of 8 that the message names.
  ASSERT_NO_FATAL_FAILURE(Settings("bad_key"));
  ASSERT_NO_FATAL_FAILURE(Publish("ic-bad", {Site("/io/2.html")}));
  const ConsoleResult bad = Run("ic-bad");
  // An unusable key is reported on standard error but does not fail the run: the page is still
  // pushed and the exit code stays 0.
  EXPECT_EQ(bad.exitCode, 0u) << bad.err;
  // This run pushed 1, but the day's total is 2, as the run with --no-indexnow pushed one page
  // from the same folder.
  EXPECT_EQ(Lines(bad.out), (std::vector<std::string>{Row("pushed", Site("/io/2.html"), u8"提交成功", u8""),
                                                      Summary(1, 0, 0, 2)}));
  EXPECT_NE(bad.err.find(U8(u8"indexnow_key 不可用")), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find(U8(u8"8 到 128 个字符")), std::string::npos) << bad.err;
  EXPECT_EQ(NumberAfter(peers_.IndexNowRecord(), "requests"), 0);
  EXPECT_EQ(peers_.Counts().accepted, 2);
}

}  // namespace
