// The push ledger on real files: the month file of the local date, a new one at local
// midnight at the end of a month; two ledgers on one folder at once (as the window and
// the console program have, each with its own handle) writing whole lines, each once,
// and one header however they race to begin the file; a last line left without its end;
// a folder where no ledger can be written and a month file another program keeps for
// itself; and the folder read back by day, reading only the months it covers.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"
#include "submit/LedgerReader.h"
#include "submit/PushLedger.h"

namespace {

using testsupport::Gbk;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

constexpr std::string_view kEndpoint = "http://push.test/urls?site=www.example.com&token=SeCrEtToKeN";

// A clock the test sets.
class TestClock final : public LedgerClock {
 public:
  explicit TestClock(LocalStamp now) : now_(now) {}
  LocalStamp Now() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void Set(LocalStamp now) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = now;
  }

 private:
  std::mutex mutex_;
  LocalStamp now_;
};

RowReport Pushed(const std::string& url, std::optional<long long> remain = std::nullopt) {
  RowReport report;
  report.outcome = RowOutcome::kPushed;
  report.url = url;
  report.validation = Gbk(u8"校验通过");
  report.returned = Gbk(u8"提交成功");
  report.remain = remain;
  return report;
}

RowReport Invalid(const std::string& url) {
  RowReport report;
  report.outcome = RowOutcome::kInvalid;
  report.url = url;
  report.validation = "[]x";
  report.returned = Gbk(u8"校验不通过");
  return report;
}

std::wstring MonthFile(const TempDir& dir, const wchar_t* name) { return dir.path() + L"\\history\\" + name; }

// The lines of a month file after its start, each without its CR LF; a last piece
// without one marked.
std::vector<std::string> LinesAfterStart(const std::string& file) {
  EXPECT_EQ(file.substr(0, LedgerFileStart().size()), LedgerFileStart());
  std::vector<std::string> lines;
  std::size_t at = LedgerFileStart().size();
  while (at < file.size()) {
    const std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(file.substr(at) + "<unended>");
      break;
    }
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

const LocalStamp kLastSecondOfJanuary{{2027, 1, 31}, 23, 59, 59, 480};
const LocalStamp kFirstSecondOfFebruary{{2027, 2, 1}, 0, 0, 0, 480};

TEST(PushLedger, ANewMonthFileBeginsAtLocalMidnight) {
  TempDir dir(L"推送记录");
  TestClock clock(kLastSecondOfJanuary);
  PushLedger ledger(dir.path(), LedgerProgram::kWindow, &clock);
  ASSERT_TRUE(ledger.Record(Pushed("http://a/jan"), kEndpoint, false));
  EXPECT_EQ(ledger.AcceptedToday(), 1);
  clock.Set(kFirstSecondOfFebruary);
  // Midnight has passed: the day's count starts again, in the new month's file.
  EXPECT_EQ(ledger.AcceptedToday(), 0);
  ASSERT_TRUE(ledger.Record(Pushed("http://a/feb", 7), kEndpoint, false));
  ASSERT_TRUE(ledger.Record(Invalid("http://a/feb-invalid"), kEndpoint, false));
  EXPECT_EQ(ledger.AcceptedToday(), 1);

  EXPECT_EQ(LinesAfterStart(ReadBytes(MonthFile(dir, L"2027-01.csv"))),
            std::vector<std::string>{U8(u8"2027-01-31T23:59:59+08:00,http://a/jan,校验通过,提交成功,"
                                        u8"push.test?site=www.example.com,,窗口,MIP")});
  EXPECT_EQ(LinesAfterStart(ReadBytes(MonthFile(dir, L"2027-02.csv"))),
            (std::vector<std::string>{
                U8(u8"2027-02-01T00:00:00+08:00,http://a/feb,校验通过,提交成功,push.test?site=www.example.com,7,窗口,MIP"),
                U8(u8"2027-02-01T00:00:00+08:00,http://a/feb-invalid,校验不通过,校验不通过,"
                   u8"push.test?site=www.example.com,,窗口,MIP")}));

  // Read back: the two days, each from its month's file.
  const LedgerDaysRead read = LedgerDays(dir.path(), {2027, 2, 1}, 2);
  ASSERT_EQ(read.days.size(), 2u);
  EXPECT_TRUE(read.unreadFiles.empty());
  EXPECT_EQ(read.days[0].date, (LedgerDate{2027, 2, 1}));
  EXPECT_EQ(read.days[0].accepted, 1);
  EXPECT_EQ(read.days[0].invalid, 1);
  EXPECT_EQ(read.days[0].remain, 7);
  EXPECT_EQ(read.days[1].date, (LedgerDate{2027, 1, 31}));
  EXPECT_EQ(read.days[1].accepted, 1);
  EXPECT_EQ(read.days[1].remain, std::nullopt);
  const LedgerEntriesRead entries = LedgerEntriesBetween(dir.path(), {2027, 1, 31}, {2027, 2, 1});
  ASSERT_EQ(entries.entries.size(), 3u);
  EXPECT_EQ(entries.entries[0].url, "http://a/jan");
  EXPECT_EQ(entries.entries[2].url, "http://a/feb-invalid");
  EXPECT_EQ(LedgerEntriesOf(dir.path(), {2027, 1, 31}).entries.size(), 1u);
}

TEST(PushLedger, ARowThatNeverReachedTheValidatorAddsNothing) {
  TempDir dir(L"推送记录");
  TestClock clock(kLastSecondOfJanuary);
  PushLedger ledger(dir.path(), LedgerProgram::kConsole, &clock);
  RowReport repeated;
  repeated.outcome = RowOutcome::kRepeated;
  repeated.url = "http://a/1";
  repeated.returned = Gbk(u8"重复提交");
  RowReport stopped = Pushed("http://a/2");
  stopped.outcome = RowOutcome::kNotSent;
  stopped.returned = Gbk(u8"未提交");
  EXPECT_TRUE(ledger.Record(repeated, kEndpoint, false));
  EXPECT_TRUE(ledger.Record(stopped, kEndpoint, false));
  EXPECT_FALSE(testsupport::FileExists(dir.path() + L"\\history"));
  EXPECT_EQ(ledger.AcceptedToday(), 0);
}

// Each round: two ledgers on a fresh folder, two threads each, all let go at once, so
// that both find no file and race to begin it.
TEST(PushLedger, TwoProgramsAtOnceWriteOneHeaderAndWholeLinesEachOnce) {
  constexpr int kRounds = 20;
  constexpr int kThreads = 2;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const int perThread = round == 0 ? 400 : 3;
    TempDir dir(L"两个程序");
    TestClock clock(kLastSecondOfJanuary);
    PushLedger window(dir.path(), LedgerProgram::kWindow, &clock);
    PushLedger console(dir.path(), LedgerProgram::kConsole, &clock);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2 * kThreads; ++t) {
      threads.emplace_back([&, t] {
        PushLedger& ledger = t % 2 == 0 ? window : console;
        ++ready;
        while (!go) std::this_thread::yield();
        for (int i = 0; i < perThread; ++i) {
          const std::string url = "http://a/" + std::to_string(t) + "/" + std::to_string(i);
          if (!ledger.Record(Pushed(url), kEndpoint, false)) ++failed;
        }
      });
    }
    while (ready < 2 * kThreads) std::this_thread::yield();
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed, 0);

    const std::string file = ReadBytes(MonthFile(dir, L"2027-01.csv"));
    const std::vector<std::string> lines = LinesAfterStart(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * kThreads * perThread));
    EXPECT_EQ(file.find(U8(u8"时间,"), LedgerFileStart().size()), std::string::npos) << "a second header";
    std::multiset<std::string> urls;
    std::map<std::string, int> byProgram;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind("2027-01-31T23:59:59+08:00,http://a/", 0), 0u) << line;
    }
    LedgerListing listing({2027, 1, 31}, {2027, 1, 31});
    listing.Feed(file);
    ASSERT_EQ(listing.entries().size(), lines.size());
    for (const LedgerEntry& entry : listing.entries()) {
      urls.insert(entry.url);
      ++byProgram[entry.program];
    }
    EXPECT_EQ(std::set<std::string>(urls.begin(), urls.end()).size(), urls.size()) << "a line written twice";
    EXPECT_EQ(byProgram[U8(u8"窗口")], kThreads * perThread);
    EXPECT_EQ(byProgram["quenlo-cli"], kThreads * perThread);
    EXPECT_EQ(window.AcceptedToday(), static_cast<int>(lines.size()));
  }
}

TEST(PushLedger, ALastLineLeftWithoutItsEndIsEndedInTheNextWrite) {
  TempDir dir(L"推送记录");
  ASSERT_TRUE(::CreateDirectoryW((dir.path() + L"\\history").c_str(), nullptr));
  const std::string cut = std::string(LedgerFileStart()) + "2027-01-31T23:00:00+08:00,http://a/cut,";
  ASSERT_TRUE(WriteBytes(MonthFile(dir, L"2027-01.csv"), cut));
  TestClock clock(kLastSecondOfJanuary);
  PushLedger ledger(dir.path(), LedgerProgram::kWindow, &clock);
  ASSERT_TRUE(ledger.Record(Pushed("http://a/1"), kEndpoint, false));
  ASSERT_TRUE(ledger.Record(Pushed("http://a/2"), kEndpoint, false));
  const std::string file = ReadBytes(MonthFile(dir, L"2027-01.csv"));
  ASSERT_EQ(file.substr(0, cut.size() + 2), cut + "\r\n");
  EXPECT_EQ(LinesAfterStart(file).size(), 3u);
  // The cut line is no line: two accepted today.
  EXPECT_EQ(ledger.AcceptedToday(), 2);
}

TEST(PushLedger, AFolderWhereNoLedgerCanBeWrittenSaysSoForEveryLine) {
  TempDir dir(L"推送记录");
  // A file where the history folder should be: neither the folder nor a month file can be made.
  ASSERT_TRUE(WriteBytes(dir.path() + L"\\history", "not a folder"));
  TestClock clock(kLastSecondOfJanuary);
  PushLedger ledger(dir.path(), LedgerProgram::kWindow, &clock);
  EXPECT_FALSE(ledger.Record(Pushed("http://a/1"), kEndpoint, false));
  EXPECT_FALSE(ledger.Record(Invalid("http://a/2"), kEndpoint, false));
  EXPECT_EQ(ReadBytes(dir.path() + L"\\history"), "not a folder");
}

TEST(PushLedger, AMonthFileAnotherProgramKeepsForItselfIsNeitherWrittenNorCounted) {
  TempDir dir(L"推送记录");
  TestClock clock(kLastSecondOfJanuary);
  PushLedger ledger(dir.path(), LedgerProgram::kWindow, &clock);
  ASSERT_TRUE(ledger.Record(Pushed("http://a/1"), kEndpoint, false));
  ledger.Close();
  const std::string before = ReadBytes(MonthFile(dir, L"2027-01.csv"));
  {
    const UniqueFile holder(::CreateFileW(MonthFile(dir, L"2027-01.csv").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(ledger.Record(Pushed("http://a/2"), kEndpoint, false));
    EXPECT_EQ(ledger.AcceptedToday(), std::nullopt);
    const LedgerDaysRead read = LedgerDays(dir.path(), {2027, 1, 31}, 1);
    EXPECT_EQ(read.unreadFiles, std::vector<std::wstring>{MonthFile(dir, L"2027-01.csv")});
  }
  // Once it is let go, the next line goes in.
  EXPECT_TRUE(ledger.Record(Pushed("http://a/3"), kEndpoint, false));
  EXPECT_EQ(ledger.AcceptedToday(), 2);
  EXPECT_EQ(ReadBytes(MonthFile(dir, L"2027-01.csv")).substr(0, before.size()), before);
}

// Thirty days up to January 15th are December's and January's: November's file (held by
// another program) is not opened, and is read only when the days reach into it.
TEST(PushLedger, TheDaysReadOnlyTheMonthsTheyCover) {
  TempDir dir(L"推送记录");
  TestClock clock({{2026, 11, 30}, 12, 0, 0, 480});
  PushLedger ledger(dir.path(), LedgerProgram::kConsole, &clock);
  ASSERT_TRUE(ledger.Record(Pushed("http://a/nov"), kEndpoint, false));
  clock.Set({{2026, 12, 17}, 0, 0, 1, 480});
  ASSERT_TRUE(ledger.Record(Pushed("http://a/dec-17", 40), kEndpoint, false));
  clock.Set({{2026, 12, 16}, 23, 59, 59, 480});  // the day before the thirty, late in the same file
  ASSERT_TRUE(ledger.Record(Pushed("http://a/dec-16"), kEndpoint, false));
  clock.Set({{2027, 1, 15}, 8, 0, 0, 480});
  ASSERT_TRUE(ledger.Record(Invalid("http://a/jan-15"), kEndpoint, false));
  ledger.Close();
  const UniqueFile holder(::CreateFileW(MonthFile(dir, L"2026-11.csv").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);

  const LedgerDaysRead read = LedgerDays(dir.path(), {2027, 1, 15}, 30);
  EXPECT_TRUE(read.unreadFiles.empty());
  ASSERT_EQ(read.days.size(), 30u);
  EXPECT_EQ(read.days.front().date, (LedgerDate{2027, 1, 15}));
  EXPECT_EQ(read.days.front().invalid, 1);
  EXPECT_EQ(read.days.back().date, (LedgerDate{2026, 12, 17}));
  EXPECT_EQ(read.days.back().accepted, 1);
  EXPECT_EQ(read.days.back().remain, 40);
  int accepted = 0;
  for (const LedgerDay& day : read.days) accepted += day.accepted;
  EXPECT_EQ(accepted, 1);

  const LedgerDaysRead longer = LedgerDays(dir.path(), {2027, 1, 15}, 60);
  EXPECT_EQ(longer.unreadFiles, std::vector<std::wstring>{MonthFile(dir, L"2026-11.csv")});
}

}  // namespace
