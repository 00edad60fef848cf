// The success log on disk: created when missing, the snapshot's lines, appends that are
// on the file at once, nothing written once closed.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "harness/TestSupport.h"
#include "submit/SuccessLog.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(SuccessLog, FirstRunCreatesAnEmptyLog) {
  TempDir dir(L"日志");
  SuccessLog log;
  log.Open(dir.path());
  EXPECT_TRUE(log.IsOpen());
  EXPECT_TRUE(testsupport::FileExists(dir.File(L"success.txt")));
  EXPECT_EQ(log.snapshot(), "");
  EXPECT_FALSE(log.IsLogged("http://a/1"));
  EXPECT_FALSE(log.IsLogged(""));
  log.Close();
}

TEST(SuccessLog, SnapshotLinesAreLoggedAndAppendsGoToTheEndAtOnce) {
  TempDir dir;
  SuccessLog log;
  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), "http://a/page-2\r\nhttp://a/q?x=1\n"));
  log.Open(dir.path());
  EXPECT_EQ(log.snapshot(), "http://a/page-2\r\nhttp://a/q?x=1\n");
  EXPECT_TRUE(log.IsLogged("http://a/page-2"));
  EXPECT_TRUE(log.IsLogged("http://a/q?x=1"));
  EXPECT_FALSE(log.IsLogged("http://a/page"));
  EXPECT_FALSE(log.IsLogged("http://a/q"));
  ASSERT_TRUE(log.Append("http://a/\xE4\xB8\xAD"));
  // On the file while the log is still open: another reader sees the whole line.
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/page-2\r\nhttp://a/q?x=1\nhttp://a/\xE4\xB8\xAD\r\n");
  // A line appended in this run is not in the snapshot, but counts as logged from now on.
  EXPECT_EQ(log.snapshot(), "http://a/page-2\r\nhttp://a/q?x=1\n");
  EXPECT_TRUE(log.IsLogged("http://a/\xE4\xB8\xAD"));
  log.Close();
  EXPECT_FALSE(log.Append("http://a/late"));
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/page-2\r\nhttp://a/q?x=1\nhttp://a/\xE4\xB8\xAD\r\n");
}

TEST(SuccessLog, ALastLineWithoutLineEndIsEndedBeforeTheNextLine) {
  TempDir dir;
  SuccessLog log;
  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), "http://a/1\r\nhttp://a/2"));
  log.Open(dir.path());
  EXPECT_TRUE(log.IsLogged("http://a/2"));
  ASSERT_TRUE(log.Append("http://a/3"));
  ASSERT_TRUE(log.Append("http://a/4"));
  log.Close();
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/1\r\nhttp://a/2\r\nhttp://a/3\r\nhttp://a/4\r\n");
}

TEST(SuccessLog, OthersMayReadAndWriteTheLogWhileItIsOpen) {
  TempDir dir;
  SuccessLog log;
  log.Open(dir.path());
  const std::wstring path = dir.File(L"success.txt");
  HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
  log.Close();
}

TEST(SuccessLog, ALogThatCannotBeOpenedIsEmptyAndTakesNoLines) {
  TempDir dir;
  SuccessLog log;
  log.Open(dir.File(L"missing-folder"));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.snapshot(), "");
  EXPECT_FALSE(log.IsLogged("http://a/1"));
  EXPECT_FALSE(log.Append("http://a/1"));
  log.Close();
  EXPECT_FALSE(testsupport::FileExists(dir.File(L"missing-folder")));
}

TEST(SuccessLog, SnapshotEndsAtTheFirstEndOfFileByte) {
  TempDir dir;
  SuccessLog log;
  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), std::string("http://a/1\r\n\x1Ahttp://a/2\r\n")));
  log.Open(dir.path());
  EXPECT_TRUE(log.IsLogged("http://a/1"));
  EXPECT_FALSE(log.IsLogged("http://a/2"));
  ASSERT_TRUE(log.Append("http://a/3"));
  log.Close();
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), std::string("http://a/1\r\n\x1Ahttp://a/2\r\nhttp://a/3\r\n"));
}

// Bytes that are no text (a binary file put in the log's place): the snapshot ends at
// the first zero byte, and a line goes after the file's last byte on a line of its own.
TEST(SuccessLog, ABinaryLogKeepsItsBytesAndTakesWholeLines) {
  TempDir dir;
  SuccessLog log;
  const std::string binary("http://a/1\r\n\x00\x01\xFF\r\n\x89PNG\x1A\x00\xFE", 19);
  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), binary));
  log.Open(dir.path());
  EXPECT_TRUE(log.IsLogged("http://a/1"));
  ASSERT_TRUE(log.Append("http://a/2"));
  log.Close();
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), binary + "\r\nhttp://a/2\r\n");
}

// A log the program may not write (here another program holds it and lets others only
// read; a read-only file is the same) still marks what it holds as logged, takes no
// line and stays as it was.
TEST(SuccessLog, ALogThatMayNotBeWrittenIsStillReadAndTakesNoLines) {
  TempDir dir;
  SuccessLog log;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/1\r\n"));
  HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  log.Open(dir.path());
  EXPECT_TRUE(log.IsLogged("http://a/1"));
  EXPECT_FALSE(log.Append("http://a/2"));
  log.Close();
  ::CloseHandle(other);
  EXPECT_EQ(ReadBytes(path), "http://a/1\r\n");
}

TEST(SuccessLog, ReadOnlyNeitherMakesNorWritesTheLog) {
  TempDir dir;
  SuccessLog missing;
  EXPECT_TRUE(missing.Open(dir.path(), LogAccess::kReadOnly));
  EXPECT_FALSE(testsupport::FileExists(dir.File(L"success.txt")));
  EXPECT_FALSE(missing.Append("http://a/1"));
  EXPECT_FALSE(testsupport::FileExists(dir.File(L"success.txt")));

  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), "http://a/1\r\n"));
  SuccessLog existing;
  EXPECT_TRUE(existing.Open(dir.path(), LogAccess::kReadOnly));
  EXPECT_TRUE(existing.IsLogged("http://a/1"));
  EXPECT_FALSE(existing.Append("http://a/2"));
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/1\r\n");
}

const std::atomic<bool> kNoStop{false};

// Two logs on one folder stand for the window and the console program.
TEST(SuccessLog, AUrlTheOtherProgramLoggedWhileHoldingItIsLoggedElsewhere) {
  TempDir dir;
  SuccessLog window, console;
  ASSERT_TRUE(window.Open(dir.path()));
  ASSERT_TRUE(console.Open(dir.path()));
  ASSERT_EQ(window.Hold("http://a/1", kNoStop), LogHold::kHeld);
  std::atomic<bool> released{false};
  std::thread other([&] {
    // Waits for the window's row to end, then finds its line.
    EXPECT_EQ(console.Hold("http://a/1", kNoStop), LogHold::kLoggedElsewhere);
    EXPECT_TRUE(released);
    console.Release("http://a/1");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(window.Append("http://a/1"));
  released = true;
  window.Release("http://a/1");
  other.join();
  EXPECT_TRUE(console.IsLogged("http://a/1"));
  EXPECT_EQ(console.Hold("http://a/2", kNoStop), LogHold::kHeld);
  console.Release("http://a/2");
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/1\r\n");
}

TEST(SuccessLog, AWaitForTheOtherProgramsHoldGivesUpAtTheStop) {
  TempDir dir;
  SuccessLog window, console;
  ASSERT_TRUE(window.Open(dir.path()));
  ASSERT_TRUE(console.Open(dir.path()));
  ASSERT_EQ(window.Hold("http://a/1", kNoStop), LogHold::kHeld);
  std::atomic<bool> stop{false};
  std::atomic<bool> waiting{false};
  LogHold seen = LogHold::kHeld;
  std::thread other([&] {
    waiting = true;
    seen = console.Hold("http://a/1", stop);
  });
  while (!waiting) std::this_thread::yield();
  stop = true;
  other.join();  // returns at the stop, long before the hold's own limit
  EXPECT_EQ(seen, LogHold::kCancelled);
  window.Release("http://a/1");
  // Nothing of the given-up wait stays held: the URL is free for the next row.
  EXPECT_EQ(console.Hold("http://a/1", kNoStop), LogHold::kHeld);
  console.Release("http://a/1");
}

}  // namespace
