// success.txt shared by two programs: each LogFile below has its own handle, as the
// window and the console program have, so their locks meet as the two programs' do.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"
#include "submit/LogBytes.h"
#include "submit/LogFile.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

struct TailCase {
  const char* name;
  std::string bytes;
  std::vector<std::string_view> lines;
  friend void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }
};

class LogBytesLines : public testing::TestWithParam<TailCase> {};

TEST_P(LogBytesLines, SplitAsTheLogIsRead) { EXPECT_EQ(TailLines(GetParam().bytes), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(Cases, LogBytesLines,
                         testing::Values(TailCase{"Empty", "", {}}, TailCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                                         TailCase{"LfAlone", "a\nb\n", {"a", "b"}},
                                         TailCase{"LastLineOpen", "a\r\nb", {"a", "b"}},
                                         TailCase{"EmptyLinesLeftOut", "\r\na\r\n\r\n", {"a"}}));

TEST(LogBytes, HoldBytesStandPastTheLogLockAndDifferByUrl) {
  EXPECT_GT(HoldOffset("http://a/1"), kLogLockOffset);
  EXPECT_LE(HoldOffset("http://a/1"), kLogLockOffset + kHoldSlots);
  EXPECT_NE(HoldOffset("http://a/1"), HoldOffset("http://a/2"));
  EXPECT_EQ(HoldOffset("http://a/1"), HoldOffset("http://a/1"));
}

// An editor or another tool adding to the file while both programs have it open.
bool AppendByHand(const std::wstring& path, std::string_view bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == bytes.size();
}

class LogFileTest : public testing::Test {
 protected:
  void OpenBoth(const std::string& initial = "") {
    ASSERT_TRUE(WriteBytes(path_, initial));
    Text text;
    ASSERT_EQ(first_.Open(path_, LogFile::Access::kReadWrite, text), LogFile::OpenResult::kOpened);
    EXPECT_EQ(text, initial);
    ASSERT_EQ(second_.Open(path_, LogFile::Access::kReadWrite, text), LogFile::OpenResult::kOpened);
    EXPECT_EQ(text, initial);
  }

  TempDir dir_{L"共享日志"};
  std::wstring path_ = dir_.File(L"success.txt");
  LogFile first_;
  LogFile second_;
};

TEST_F(LogFileTest, EachAppendGoesToTheTrueEndAndTheOtherLearnsOfIt) {
  ASSERT_NO_FATAL_FAILURE(OpenBoth("http://a/old\r\n"));
  EXPECT_EQ(first_.Append("http://a/1"), LogFile::AppendResult::kWritten);
  // Opened at the same length, the second still appends behind the first's line.
  EXPECT_EQ(second_.Append("http://a/2"), LogFile::AppendResult::kWritten);
  EXPECT_EQ(first_.Append("http://a/3"), LogFile::AppendResult::kWritten);
  EXPECT_EQ(ReadBytes(path_), "http://a/old\r\nhttp://a/1\r\nhttp://a/2\r\nhttp://a/3\r\n");
  EXPECT_TRUE(second_.AppendedSince("http://a/1"));
  EXPECT_TRUE(second_.AppendedSince("http://a/3"));
  EXPECT_TRUE(first_.AppendedSince("http://a/2"));
  EXPECT_FALSE(first_.AppendedSince("http://a/old"));  // that one is in the snapshot
  EXPECT_FALSE(first_.AppendedSince("http://a/4"));
}

TEST_F(LogFileTest, ALineTheOtherAlreadyAppendedIsNotWrittenAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenBoth());
  EXPECT_EQ(first_.Append("http://a/1"), LogFile::AppendResult::kWritten);
  EXPECT_EQ(second_.Append("http://a/1"), LogFile::AppendResult::kAlreadyThere);
  EXPECT_EQ(ReadBytes(path_), "http://a/1\r\n");
}

TEST_F(LogFileTest, ALastLineWithoutItsEndIsEndedInTheSameWrite) {
  ASSERT_NO_FATAL_FAILURE(OpenBoth("http://a/1"));
  EXPECT_EQ(first_.Append("http://a/2"), LogFile::AppendResult::kWritten);
  ASSERT_TRUE(AppendByHand(path_, "http://a/by-hand"));
  EXPECT_EQ(second_.Append("http://a/3"), LogFile::AppendResult::kWritten);
  EXPECT_EQ(ReadBytes(path_), "http://a/1\r\nhttp://a/2\r\nhttp://a/by-hand\r\nhttp://a/3\r\n");
  EXPECT_TRUE(first_.AppendedSince("http://a/by-hand"));
}

// Many lines in one write (the IndexNow log's): after an open last line, without the
// lines the other program appended meanwhile or a URL given twice, and learnt by it.
TEST_F(LogFileTest, ManyLinesGoInOneWriteWithoutTheOnesAlreadyThere) {
  ASSERT_NO_FATAL_FAILURE(OpenBoth("http://a/old"));
  EXPECT_EQ(second_.Append("http://a/2"), LogFile::AppendResult::kWritten);
  const std::string_view lines[] = {"http://a/1", "http://a/2", "http://a/3", "http://a/1", ""};
  EXPECT_EQ(first_.AppendLines(lines), LogFile::AppendResult::kWritten);
  EXPECT_EQ(ReadBytes(path_), "http://a/old\r\nhttp://a/2\r\nhttp://a/1\r\nhttp://a/3\r\n");
  EXPECT_TRUE(second_.AppendedSince("http://a/1"));
  EXPECT_TRUE(second_.AppendedSince("http://a/3"));
  const std::string_view again[] = {"http://a/3", "http://a/2"};
  EXPECT_EQ(second_.AppendLines(again), LogFile::AppendResult::kAlreadyThere);
  EXPECT_EQ(ReadBytes(path_), "http://a/old\r\nhttp://a/2\r\nhttp://a/1\r\nhttp://a/3\r\n");
}

TEST_F(LogFileTest, AHeldUrlWaitsUntilTheOtherProgramLetsItGo) {
  ASSERT_NO_FATAL_FAILURE(OpenBoth());
  LogFile::Hold hold = first_.HoldUrl("http://a/1", 1s);
  ASSERT_TRUE(hold.held());
  EXPECT_FALSE(second_.HoldUrl("http://a/1", 100ms).held());
  EXPECT_TRUE(second_.HoldUrl("http://a/2", 100ms).held());
  std::atomic<bool> lettingGo{false};
  std::thread release([&] {
    // Lets the wait below begin first, most runs; what shows the wait is lettingGo.
    std::this_thread::sleep_for(200ms);
    lettingGo = true;
    hold = LogFile::Hold();
  });
  EXPECT_TRUE(second_.HoldUrl("http://a/1", 5s).held());
  EXPECT_TRUE(lettingGo) << "held before the other program let go";
  release.join();
}

TEST_F(LogFileTest, TwoThreadsOfOneProgramHoldAUrlInTurn) {
  ASSERT_NO_FATAL_FAILURE(OpenBoth());
  std::atomic<int> holders{0};
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      const LogFile::Hold hold = first_.HoldUrl("http://a/same", 10s);
      if (!hold.held()) return;
      const int now = ++holders;
      most = std::max(most.load(), now);
      std::this_thread::sleep_for(30ms);
      --holders;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(most.load(), 1);
}

TEST_F(LogFileTest, ManyAppendsFromBothAtOnceLoseTearAndDoubleNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenBoth());
  constexpr int kPerThread = 60;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    LogFile& log = t % 2 ? second_ : first_;
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Half the URLs are appended by a thread of each program.
        const std::string url = "http://a/" + std::to_string(i % 2 ? t / 2 : t) + "/" + std::to_string(i);
        const LogFile::Hold hold = log.HoldUrl(url, 10s);
        if (!log.AppendedSince(url)) (void)log.Append(url);
      }
    });
  }
  for (auto& t : threads) t.join();
  const std::string bytes = ReadBytes(path_);
  const std::vector<std::string_view> lines = TailLines(bytes);
  std::set<std::string_view> unique(lines.begin(), lines.end());
  EXPECT_EQ(unique.size(), lines.size()) << "a line was doubled";
  std::set<std::string> expected;
  for (int t = 0; t < 6; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      std::string line = "http://a/";
      line.append(std::to_string(i % 2 ? t / 2 : t)).append("/").append(std::to_string(i));
      expected.insert(std::move(line));
    }
  }
  EXPECT_EQ(std::set<std::string>(unique.begin(), unique.end()), expected) << "a line was lost or torn";
  EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(LogFile, ReadOnlyNeverCreatesOrWritesTheFile) {
  TempDir dir;
  LogFile log;
  Text text = "x";
  EXPECT_EQ(log.Open(dir.File(L"success.txt"), LogFile::Access::kReadOnly, text), LogFile::OpenResult::kOpened);
  EXPECT_EQ(text, "");
  EXPECT_EQ(log.Append("http://a/1"), LogFile::AppendResult::kFailed);
  EXPECT_FALSE(testsupport::FileExists(dir.File(L"success.txt")));

  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), "http://a/1\r\n"));
  EXPECT_EQ(log.Open(dir.File(L"success.txt"), LogFile::Access::kReadOnly, text), LogFile::OpenResult::kOpened);
  EXPECT_EQ(text, "http://a/1\r\n");
  EXPECT_TRUE(log.HoldUrl("http://a/2", 100ms).held());
  EXPECT_EQ(log.Append("http://a/2"), LogFile::AppendResult::kFailed);
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/1\r\n");
}

// A log this program may only read (a read-only file, checking only) still holds its
// URLs against the other program, which can write it, and the other way round.
TEST(LogFile, ALogOpenedOnlyForReadingHoldsItsUrlsAgainstTheOther) {
  TempDir dir;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/old\r\n"));
  LogFile reader, writer;
  Text text;
  ASSERT_EQ(reader.Open(path, LogFile::Access::kReadOnly, text), LogFile::OpenResult::kOpened);
  ASSERT_EQ(writer.Open(path, LogFile::Access::kReadWrite, text), LogFile::OpenResult::kOpened);
  {
    const LogFile::Hold hold = reader.HoldUrl("http://a/1", 1s);
    ASSERT_TRUE(hold.held());
    EXPECT_FALSE(writer.HoldUrl("http://a/1", 100ms).held());
    EXPECT_TRUE(writer.HoldUrl("http://a/2", 100ms).held());
  }
  {
    const LogFile::Hold hold = writer.HoldUrl("http://a/1", 1s);
    ASSERT_TRUE(hold.held());
    EXPECT_FALSE(reader.HoldUrl("http://a/1", 100ms).held());
  }
  EXPECT_TRUE(reader.HoldUrl("http://a/1", 100ms).held());
}

// A push the log could not take (the log is read only to every program here) is known
// to the other programs on the same log, also to one that opens it later, for as long
// as one of them has it open; a log in another folder knows nothing of it.
TEST(LogFile, APushTheLogCouldNotTakeIsKnownToTheOthers) {
  TempDir dir, elsewhere;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/old\r\n"));
  ASSERT_TRUE(WriteBytes(elsewhere.File(L"success.txt"), ""));
  Text text;
  LogFile window, console, other;
  ASSERT_EQ(window.Open(path, LogFile::Access::kReadOnly, text), LogFile::OpenResult::kOpened);
  ASSERT_EQ(console.Open(path, LogFile::Access::kReadOnly, text), LogFile::OpenResult::kOpened);
  ASSERT_EQ(other.Open(elsewhere.File(L"success.txt"), LogFile::Access::kReadWrite, text),
            LogFile::OpenResult::kOpened);
  EXPECT_EQ(window.Append("http://a/1"), LogFile::AppendResult::kFailed);
  EXPECT_TRUE(console.AppendedSince("http://a/1"));
  EXPECT_TRUE(window.AppendedSince("http://a/1"));
  EXPECT_FALSE(console.AppendedSince("http://a/2"));
  EXPECT_FALSE(other.AppendedSince("http://a/1"));
  window.Close();
  LogFile later;
  ASSERT_EQ(later.Open(path, LogFile::Access::kReadOnly, text), LogFile::OpenResult::kOpened);
  EXPECT_TRUE(later.AppendedSince("http://a/1"));
  later.Close();
  console.Close();
  // The last one gone, nothing of it stays: the next run pushes it (the log never had it).
  LogFile nextRun;
  ASSERT_EQ(nextRun.Open(path, LogFile::Access::kReadOnly, text), LogFile::OpenResult::kOpened);
  EXPECT_FALSE(nextRun.AppendedSince("http://a/1"));
  EXPECT_EQ(ReadBytes(path), "http://a/old\r\n");
}

TEST(LogFile, AFolderThatIsNotThereGivesNoLogToWrite) {
  TempDir dir;
  LogFile log;
  Text text;
  unsigned long error = 0;
  EXPECT_EQ(log.Open(dir.File(L"missing\\success.txt"), LogFile::Access::kReadWrite, text, &error),
            LogFile::OpenResult::kNotCreated);
  EXPECT_EQ(error, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.IsWritable());
  EXPECT_EQ(log.Append("http://a/1"), LogFile::AppendResult::kFailed);
}

// A file that is there, held by a program that shares it with nobody, is not taken for
// a missing one.
TEST(LogFile, ALogHeldForItselfByAnotherProgramIsNotOpened) {
  TempDir dir;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/old\r\n"));
  const UniqueFile holder(
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  for (const LogFile::Access access : {LogFile::Access::kReadWrite, LogFile::Access::kReadOnly}) {
    LogFile log;
    Text text = "left over";
    unsigned long error = 0;
    EXPECT_EQ(log.Open(path, access, text, &error), LogFile::OpenResult::kNotOpened);
    EXPECT_EQ(error, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(text, "");
  }
}

// Two programs on a folder where no log can be made still hold their URLs against each
// other (over a stand-in file), and each learns what the other pushed unlogged.
TEST(LogFile, WithoutALogFileTheHoldsStillKeepTwoProgramsApart) {
  TempDir dir;
  const std::wstring path = dir.File(L"missing\\success.txt");
  LogFile window, console;
  Text text;
  ASSERT_EQ(window.Open(path, LogFile::Access::kReadWrite, text), LogFile::OpenResult::kNotCreated);
  ASSERT_EQ(console.Open(path, LogFile::Access::kReadWrite, text), LogFile::OpenResult::kNotCreated);
  {
    const LogFile::Hold held = window.HoldUrl("http://a/1", 0ms);
    ASSERT_TRUE(held.held());
    const LogFile::Hold refused = console.HoldUrl("http://a/1", 100ms);
    EXPECT_FALSE(refused.held());
    EXPECT_FALSE(refused.cancelled());
    EXPECT_TRUE(console.HoldUrl("http://a/2", 0ms).held());  // another URL is free
    EXPECT_EQ(window.Append("http://a/1"), LogFile::AppendResult::kFailed);
  }
  const LogFile::Hold later = console.HoldUrl("http://a/1", 0ms);
  EXPECT_TRUE(later.held());
  EXPECT_TRUE(console.AppendedSince("http://a/1"));  // pushed by the window, unlogged
  EXPECT_FALSE(console.AppendedSince("http://a/2"));
}

}  // namespace
