// Batches of the real program with several workers against the real peers: the same
// URL in a list or in a second press is pushed once, a stop, the quota ending the batch,
// the `threads` setting, kept connections, and the window closed or the process killed
// with rows in flight (also while a push's answer trickles in; a kill leaves no torn
// line in success.txt nor in the push ledger).
#include <cstdio>
#include <regex>
#include <set>

#include "LedgerFiles.h"
#include "SubmissionFixture.h"

namespace {

using namespace e2e;

std::vector<std::string> Pages(const std::string& folder, int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back(Site("/" + folder + "/" + std::to_string(i) + ".html"));
  return rows;
}

// How many requests the validator saw for a page.
int ValidatorRequestsFor(const std::string& record, const std::string& page) {
  int n = 0;
  const std::string key = "\"pageUrl\":\"" + page + "\"";
  for (std::size_t at = record.find(key); at != std::string::npos; at = record.find(key, at + 1)) ++n;
  return n;
}

TEST_F(SubmissionE2e, SameUrlThreeTimesIsPushedOnce) {
  // The pushes are slow, so the copies find the first one in flight and wait for it.
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":600}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(4));
  const std::string a = Site("/same/a.html");
  ASSERT_NO_FATAL_FAILURE(LoadList("same", {a, Site("/same/b.html"), a, a}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Sorted(LinesOf(peers_.Accepted())), Sorted({a, Site("/same/b.html")}));
  EXPECT_EQ(ValidatorRequestsFor(peers_.Record(), a), 1);
  int pushed = 0, repeated = 0;
  for (const int row : {0, 2, 3}) {
    pushed += Cell(row, 2) == L"提交成功" ? 1 : 0;
    repeated += Cell(row, 2) == L"重复提交" ? 1 : 0;
  }
  EXPECT_EQ(pushed, 1);
  EXPECT_EQ(repeated, 2);
  EXPECT_EQ(LastSummary(), SummaryOf(2, 2, 0, 0, 0) + TodayOf(2));
  CloseAndCheck();
  EXPECT_EQ(Sorted(LinesOf(Log())), Sorted({a, Site("/same/b.html")}));
}

TEST_F(SubmissionE2e, SecondPressRetriesTheRowsNotPushedAndRepeatsNone) {
  const std::string old = Site("/two/old.html");
  // One worker and a quota of two: the first press pushes rows 0 and 3 and ends on row 4.
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"quota\":2}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1, old + "\r\n"));
  ASSERT_NO_FATAL_FAILURE(LoadList(
      "two", {Site("/two/0.html"), Site("/two/invalid-1.html"), old, Site("/two/3.html"), Site("/two/4.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(1, 2), L"校验不通过");
  EXPECT_EQ(Cell(2, 2), L"重复提交");
  EXPECT_EQ(Cell(3, 2), L"提交成功");
  EXPECT_EQ(Cell(4, 2), L"今日提交额度干净了");
  EXPECT_EQ(LastSummary(), SummaryOf(2, 1, 1, 0, 1) + TodayOf(2));

  ASSERT_TRUE(peers_.Reset());
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  // Only the rows that did not read "提交成功" went again: the invalid page to the
  // validator, the logged one nowhere, the one the quota stopped through to its push.
  const PeerCounts counts = peers_.Counts();
  EXPECT_EQ(counts.validator, 2);
  EXPECT_EQ(counts.push, 1);
  EXPECT_EQ(peers_.Accepted(), Site("/two/4.html") + "\r\n");
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(2, 2), L"重复提交");
  EXPECT_EQ(Cell(3, 2), L"提交成功");
  EXPECT_EQ(Cell(4, 2), L"提交成功");
  EXPECT_EQ(LastSummary(), SummaryOf(1, 1, 1, 0, 0) + TodayOf(3));

  // A third press: every valid row reads "提交成功", so no push goes out at all.
  ASSERT_TRUE(peers_.Reset());
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(peers_.Counts().validator, 1);  // the invalid page, tried again
  EXPECT_EQ(peers_.Counts().push, 0);
  ASSERT_TRUE(program_->Close());
  // Each accepted URL is in the log once, however often the button was pressed.
  EXPECT_EQ(Sorted(LinesOf(Log())), Sorted({old, Site("/two/0.html"), Site("/two/3.html"), Site("/two/4.html")}));
}

TEST_F(SubmissionE2e, StopEndsTheBatchAndTheRowsInFlightFinish) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":1500}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(2));
  ASSERT_NO_FATAL_FAILURE(LoadList("stop", Pages("stop", 12)));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 2; }, 20000));
  // Two rows are being pushed; none has ended.
  const std::wstring caption = program_->StartCaption();
  EXPECT_TRUE(std::regex_match(caption, std::wregex(L"停止 [01]/12"))) << caption;
  program_->PressStart();
  ASSERT_TRUE(program_->WaitForBatchEnd(20000));
  EXPECT_EQ(program_->StartCaption(), L"启动");
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(1, 2), L"提交成功");
  for (int row = 2; row < 12; ++row) {
    EXPECT_EQ(Cell(row, 2), L"未提交") << row;
    EXPECT_EQ(Cell(row, 1), L"") << row;
  }
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 0, 0, 10) + TodayOf(2));
  CloseAndCheck();
  // Nothing was sent for the rows not started, then or later: the program is gone now.
  EXPECT_EQ(peers_.Counts().validator, 2);
  EXPECT_EQ(peers_.Counts().push, 2);
  EXPECT_EQ(Sorted(LinesOf(Log())), Sorted({Site("/stop/0.html"), Site("/stop/1.html")}));
}

TEST_F(SubmissionE2e, CaptionShowsProgressWhileABatchRuns) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":300}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1));
  ASSERT_NO_FATAL_FAILURE(LoadList("caption", Pages("caption", 6)));
  program_->PressStart();
  // Seen while the fourth row is in flight: three done of six.
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->StartCaption() == L"停止 3/6"; }, 20000))
      << program_->StartCaption();
  ASSERT_TRUE(program_->WaitForBatchEnd(20000));
  EXPECT_EQ(program_->StartCaption(), L"启动");
  CloseAndCheck();
}

TEST_F(SubmissionE2e, QuotaEndsTheBatchAndNothingStartsAfterIt) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"quota\":2}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(4));
  ASSERT_NO_FATAL_FAILURE(LoadList("quota", Pages("quota", 20)));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(peers_.Counts().accepted, 2);
  const std::string record = peers_.Record();
  int started = 0, unstarted = 0, pushed = 0;
  for (int row = 0; row < 20; ++row) {
    const std::wstring returned = Cell(row, 2);
    pushed += returned == L"提交成功" ? 1 : 0;
    if (returned == L"提交成功") continue;
    EXPECT_EQ(returned, L"今日提交额度干净了") << row;
    const bool validated = Cell(row, 1) == L"校验通过";
    started += validated ? 1 : 0;
    // A row that had not started when the quota answer came was never sent anywhere.
    if (!validated) {
      ++unstarted;
      EXPECT_EQ(ValidatorRequestsFor(record, Site("/quota/" + std::to_string(row) + ".html")), 0) << row;
    }
  }
  EXPECT_EQ(pushed, 2);
  // The workers were on at most their first rows and a few more when the answer came.
  EXPECT_GE(unstarted, 12);
  EXPECT_EQ(peers_.Counts().validator, 20 - unstarted);
  EXPECT_LE(peers_.Counts().push, 2 + started);
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 0, 0, 18) + TodayOf(2));
  // The next press tries again: the quota has come back.
  ASSERT_TRUE(ResetPeersBetweenPresses());
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(peers_.Counts().accepted, 18);
  EXPECT_EQ(LastSummary(), SummaryOf(18, 0, 0, 0, 0) + TodayOf(20));
  CloseAndCheck();
}

// The `threads` setting: how many rows are in flight at once. A bad value gives 4 and
// stays in the file as it was.
struct ThreadsCase {
  const char* name;
  const char* line;  // nullptr: no threads line
  int workers;
  friend void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }
};

class ThreadsSetting : public SubmissionE2e, public testing::WithParamInterface<ThreadsCase> {};

TEST_P(ThreadsSetting, GivesTheNumberOfRowsInFlight) {
  const ThreadsCase& c = GetParam();
  // Each push takes long enough for every worker's first row to be in flight together.
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":700}}"));
  ASSERT_NO_FATAL_FAILURE(Start("", kEndpointW, c.line ? std::optional<std::string>(c.line) : std::nullopt));
  ASSERT_NO_FATAL_FAILURE(LoadList("threads", Pages("threads", 10)));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  const PeerCounts counts = peers_.Counts();
  EXPECT_EQ(counts.push, 10);
  EXPECT_EQ(counts.pushMostInFlight, c.workers);
  const std::string ini = testsupport::ReadBytes(dir_.File(L"mip_push.ini"));
  if (c.line) {
    EXPECT_NE(ini.find(std::string(c.line) + "\r\n"), std::string::npos) << ini;
  }
  CloseAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadsSetting,
                         testing::Values(ThreadsCase{"Missing", nullptr, 4}, ThreadsCase{"Zero", "threads=0", 4},
                                         ThreadsCase{"Seventeen", "threads=17", 4},
                                         ThreadsCase{"NotANumber", "threads=abc", 4},
                                         ThreadsCase{"Empty", "threads=", 4}, ThreadsCase{"Two", "threads=2", 2},
                                         ThreadsCase{"Sixteen", "threads=16", 10}));

TEST_F(SubmissionE2e, WorkersKeepTheirConnectionsOpen) {
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(2));
  ASSERT_NO_FATAL_FAILURE(LoadList("keep", Pages("keep", 12)));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  const PeerCounts counts = peers_.Counts();
  ASSERT_EQ(counts.validator, 12);
  ASSERT_EQ(counts.push, 12);
  // Two workers, each on its own connection to each service, for the whole batch.
  EXPECT_LE(counts.validatorConnections, 2);
  EXPECT_LE(counts.pushConnections, 2);
  EXPECT_GT(counts.validator, counts.validatorConnections);
  EXPECT_GT(counts.push, counts.pushConnections);
  CloseAndCheck();
}

TEST_F(SubmissionE2e, ClosingTheWindowMidBatchLogsEveryRowInFlight) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":2500}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(4));
  ASSERT_NO_FATAL_FAILURE(LoadList("close", Pages("close", 8)));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 4; }, 20000));
  program_->PostClose();
  // The window goes at once; the four rows being pushed still finish and are logged.
  EXPECT_TRUE(program_->WaitUntil([&] { return !::IsWindowVisible(program_->window()); }, 5000));
  ASSERT_TRUE(program_->WaitForExit(90000));
  EXPECT_EQ(program_->ExitCode(), 0u);
  EXPECT_EQ(Sorted(LinesOf(peers_.Accepted())), Sorted(std::vector<std::string>(Pages("close", 4))));
  // The rows not started were dropped, and no summary box came at the close.
  EXPECT_EQ(peers_.Counts().push, 4);
  EXPECT_TRUE(program_->Summaries().empty());
  ExpectLogMatchesThePushRecord();
}

// The window closed while a push's answer trickles in a byte at a time, in a lane of its
// own (it may wait out a request's deadline). The close waits for the row in flight: an
// answer that comes whole within the deadline is logged before the log closes; one that
// cannot is a failed push, logged nowhere and accepted nowhere. Either way the program
// ends within the push's deadline and a little.
struct CloseCase {
  const char* name;
  const char* push;  // the push endpoint's settings
  bool accepted;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseWhileAPushTrickles : public SubmissionE2e, public testing::WithParamInterface<CloseCase> {
 protected:
  CloseWhileAPushTrickles() : SubmissionE2e(LaneOfThisTest()) {}
};

// A push's deadline, and what its log line may take after it.
constexpr DWORD kPushDeadlineMs = 60000;
constexpr DWORD kLogLineMs = 5000;

TEST_P(CloseWhileAPushTrickles, TheCloseWaitsForTheRowWithinItsDeadline) {
  const CloseCase& c = GetParam();
  ASSERT_TRUE(peers_.Configure(std::string("{\"push\":") + c.push + "}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1));
  const std::string page = peers_.Site("/fault/close.html");
  ASSERT_NO_FATAL_FAILURE(LoadList("trickle-close", {page}));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  const DWORD closedAt = ::GetTickCount();
  program_->PostClose();
  // The push began before the close: the program ends within its deadline, its log line
  // and the moment its exit takes.
  const bool ended = program_->WaitForExit(kPushDeadlineMs + kLogLineMs + 10000);
  std::printf("[ close    ] %s: the program ended %.1f s after the close\n", c.name,
              (::GetTickCount() - closedAt) / 1000.0);
  ASSERT_TRUE(ended) << "the close outlasted the push's deadline";
  EXPECT_EQ(program_->ExitCode(), 0u);
  EXPECT_EQ(LinesOf(peers_.Accepted()), c.accepted ? std::vector<std::string>{page} : std::vector<std::string>{});
  EXPECT_TRUE(program_->Summaries().empty());
  ExpectLogMatchesThePushRecord();
}

INSTANTIATE_TEST_SUITE_P(
    TimeOuts, CloseWhileAPushTrickles,
    testing::Values(
        // About 80 bytes at 100 ms each: the whole answer within ten seconds.
        CloseCase{"AnswerComesWhole", "{\"fault\":\"trickle\",\"trickleMs\":100,\"trickleEnds\":true}", true},
        // A day's worth of bytes at one a second: the deadline ends the push.
        CloseCase{"AnswerNeverComes", "{\"fault\":\"trickle\",\"trickleMs\":1000}", false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(SubmissionE2e, KillingTheProcessMidBatchLosesAtMostTheRowsInFlight) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":700}}"));
  const std::string old = Site("/k/old.html");
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(4, old + "\r\n"));
  ASSERT_NO_FATAL_FAILURE(LoadList("kill", Pages("k", 40)));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().accepted >= 6; }, 30000));
  program_->Kill();
  const std::string log = Log();
  // Whole lines only: the old one first, then pages of the list, each once.
  ASSERT_EQ(log.substr(0, old.size() + 2), old + "\r\n");
  const std::vector<std::string> lines = LinesOf(log.substr(old.size() + 2));
  const std::vector<std::string> accepted = LinesOf(peers_.Accepted());
  const std::vector<std::string> all = Pages("k", 40);
  for (const std::string& line : lines) {
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), line), accepted.end()) << line;
    EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
  }
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
  // Missing are at most the rows that were in flight: accepted just before the kill.
  EXPECT_LE(accepted.size() - lines.size(), 4u);
  EXPECT_GE(lines.size(), 2u);

  // The push ledger too holds whole lines only, each once: a row's line follows its
  // success.txt line, so it has at most those, and lacks at most the rows in flight.
  const std::vector<LedgerEntry> entries = WholeLedgerLines(TodaysLedgerFile(dir_.path()));
  std::set<std::string> ledgered;
  for (const LedgerEntry& entry : entries) {
    EXPECT_EQ(entry.push, U8(u8"提交成功")) << entry.url;
    EXPECT_NE(std::find(lines.begin(), lines.end(), entry.url), lines.end()) << entry.url << " is not in success.txt";
    ledgered.insert(entry.url);
  }
  EXPECT_EQ(ledgered.size(), entries.size()) << "a row's line is in the ledger twice";
  EXPECT_LE(lines.size() - entries.size(), 4u);
  EXPECT_GE(entries.size(), 1u);
}

}  // namespace
