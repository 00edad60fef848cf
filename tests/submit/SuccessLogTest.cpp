// The success log on disk: created when missing, the snapshot's lines, appends that are
// on the file at once, nothing written once closed.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"
#include "submit/SuccessLog.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string Raw(const char (&bytes)[N]) {
  return std::string(bytes, N - 1);
}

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

// Zero and end-of-file bytes between the lines (a file zero-filled by a crash, an
// editor's end mark), glued to a line or inside one: every line after them counts as
// logged, in the snapshot and in what another program appends later, and a new line
// still goes after the file's last byte, on a line of its own.
TEST(SuccessLog, EveryLineCountsAlsoBehindZeroAndEndOfFileBytes) {
  TempDir dir;
  const std::wstring path = dir.File(L"success.txt");
  const std::string before =
      Raw("http://a/1\r\n\0\0\0\0\r\n\x1A\r\n\x1Ahttp://a/2\r\nhttp://a/3\x1A\r\n\0http://a/4");
  ASSERT_TRUE(WriteBytes(path, before));
  SuccessLog log;
  ASSERT_EQ(log.Open(dir.path()).result, LogOpening::Result::kOpened);
  for (const char* url : {"http://a/1", "http://a/2", "http://a/3", "http://a/4"}) EXPECT_TRUE(log.IsLogged(url)) << url;
  EXPECT_FALSE(log.IsLogged("http://a/"));
  EXPECT_FALSE(log.IsLogged(Raw("\0")));
  ASSERT_TRUE(log.Append("http://a/5"));
  {
    // Another program appends behind a zero byte of its own.
    const UniqueFile other(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other);
    const std::string line("\0\x1Ahttp://a/6\r\n", 14);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(other.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
  }
  EXPECT_TRUE(log.IsLogged("http://a/6"));
  log.Close();
  EXPECT_EQ(ReadBytes(path), before + "\r\nhttp://a/5\r\n" + Raw("\0\x1Ahttp://a/6\r\n"));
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
  // Lets the other's wait begin first, most runs; what shows the wait is `released`.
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

// The system's file operations, with one of them made to fail as a disk or a network
// share can.
class FailingOps final : public LogFileIo {
 public:
  unsigned long readError = 0;  // a read from readFrom on fails with it; one that
  unsigned long long readFrom = 0;  // reaches past it stops short there
  unsigned long flushError = 0;  // every flush fails with it

  unsigned long ReadAt(Handle file, unsigned long long offset, void* into, unsigned long want,
                       unsigned long& got) override {
    if (readError && offset >= readFrom) {
      got = 0;
      return readError;
    }
    if (readError && offset + want > readFrom) want = static_cast<unsigned long>(readFrom - offset);
    return SystemLogFileIo().ReadAt(file, offset, into, want, got);
  }
  unsigned long WriteAt(Handle file, unsigned long long offset, const void* from, unsigned long size,
                        unsigned long& written) override {
    return SystemLogFileIo().WriteAt(file, offset, from, size, written);
  }
  unsigned long Flush(Handle file) override { return flushError ? flushError : SystemLogFileIo().Flush(file); }
};

// A line the system could not put on the disk is no logged line for the row (it says
// "提交成功，但未写入success.txt"), though it stands in the file for every reader.
TEST(SuccessLog, AnAppendWhoseFlushFailsIsNotLogged) {
  TempDir dir;
  FailingOps ops;
  SuccessLog log(&ops);
  ASSERT_EQ(log.Open(dir.path()).result, LogOpening::Result::kOpened);
  ASSERT_TRUE(log.Append("http://a/1"));
  ops.flushError = ERROR_IO_DEVICE;
  EXPECT_FALSE(log.Append("http://a/2"));
  ops.flushError = 0;
  EXPECT_TRUE(log.Append("http://a/3"));
  log.Close();
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/1\r\nhttp://a/2\r\nhttp://a/3\r\n");
}

// A log that cannot be read whole says so, with the system's reason, instead of
// passing for an empty one; it stays open, and its appends go to the file's true end.
TEST(SuccessLog, ALogThatCannotBeReadWholeSaysSo) {
  TempDir dir;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/1\r\nhttp://a/2\r\n"));
  FailingOps ops;
  ops.readError = ERROR_CRC;
  ops.readFrom = 12;  // the first line reads, the rest does not
  SuccessLog log(&ops);
  const LogOpening opening = log.Open(dir.path());
  EXPECT_EQ(opening.result, LogOpening::Result::kNotReadWhole);
  EXPECT_TRUE(static_cast<bool>(opening));
  EXPECT_EQ(log.opening().result, LogOpening::Result::kNotReadWhole);
  EXPECT_NE(opening.reason.find("(23)"), std::string::npos) << opening.reason;
  EXPECT_GT(opening.reason.size(), std::string("(23)").size()) << "no system text: " << opening.reason;
  EXPECT_EQ(log.snapshot(), "http://a/1\r\n");  // the part that was read
  EXPECT_TRUE(log.IsOpen());
  ops.readError = 0;
  ASSERT_TRUE(log.Append("http://a/3"));
  log.Close();
  // Whether the last line had its end could not be read either: the new line is ended
  // before it, and the empty line between is none.
  EXPECT_EQ(ReadBytes(path), "http://a/1\r\nhttp://a/2\r\n\r\nhttp://a/3\r\n");

  // Read whole, the same log opens as usual.
  SuccessLog again(&ops);
  EXPECT_EQ(again.Open(dir.path()).result, LogOpening::Result::kOpened);
  EXPECT_EQ(again.opening().reason, "");
  EXPECT_TRUE(again.IsLogged("http://a/2"));
}

// A real log too large for a 32-bit program to hold (2000 MB, sparse: one line, then
// zeros): it cannot be read whole, for want of memory.
TEST(SuccessLog, ALogTooLargeToHoldIsNotReadWhole) {
  TempDir dir;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/1\r\n"));
  constexpr LONGLONG kSize = 2000ll << 20;
  {
    const UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD returned = 0;
    ::DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = kSize;
    if (!::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
      GTEST_SKIP() << "no room for a 2000 MB file here";
    }
  }
  SuccessLog log;
  const LogOpening opening = log.Open(dir.path());
  EXPECT_EQ(opening.result, LogOpening::Result::kNotReadWhole);
  EXPECT_NE(opening.reason.find("(8)"), std::string::npos) << opening.reason;  // ERROR_NOT_ENOUGH_MEMORY
  EXPECT_EQ(log.snapshot(), "");
  // The append goes behind the last zero, on a line of its own.
  ASSERT_TRUE(log.Append("http://a/2"));
  log.Close();
  const UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file);
  LARGE_INTEGER size{};
  ASSERT_TRUE(::GetFileSizeEx(file.get(), &size));
  EXPECT_EQ(size.QuadPart, kSize + 14);
  LARGE_INTEGER at;
  at.QuadPart = kSize - 1;
  ASSERT_TRUE(::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
  char tail[15] = {};
  DWORD got = 0;
  ASSERT_TRUE(::ReadFile(file.get(), tail, 15, &got, nullptr));
  EXPECT_EQ(std::string(tail, got), Raw("\0\r\nhttp://a/2\r\n"));
}

// A log that is there but that another program holds for itself cannot be opened: the
// program knows none of its lines, and says so with the system's reason, so that no
// batch pushes over it. Once the other program lets go, the press's reopening reads it.
TEST(SuccessLog, ALogHeldByAnotherProgramIsNotOpenedUntilItIsLetGo) {
  TempDir dir;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/old\r\n"));
  UniqueFile holder(
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  SuccessLog log;
  const LogOpening opening = log.Open(dir.path());
  EXPECT_EQ(opening.result, LogOpening::Result::kNotOpened);
  EXPECT_FALSE(static_cast<bool>(opening));
  EXPECT_NE(opening.reason.find("(32)"), std::string::npos) << opening.reason;  // ERROR_SHARING_VIOLATION
  const Text refusal = PushRefusalText(opening);
  EXPECT_EQ(refusal.rfind("success.txt 无法打开，为避免重复推送，本次不提交。", 0), 0u) << refusal;
  EXPECT_NE(refusal.find("(32)"), std::string::npos) << refusal;
  // Still held at the next press: still refused.
  EXPECT_EQ(log.ReopenForPush().result, LogOpening::Result::kNotOpened);
  EXPECT_FALSE(log.IsLogged("http://a/old"));

  holder.reset();
  EXPECT_EQ(log.ReopenForPush().result, LogOpening::Result::kOpened);
  EXPECT_EQ(PushRefusalText(log.opening()), "");
  EXPECT_TRUE(log.IsLogged("http://a/old"));
  ASSERT_TRUE(log.Append("http://a/new"));
  log.Close();
  EXPECT_EQ(ReadBytes(path), "http://a/old\r\nhttp://a/new\r\n");
}

// A log the program could only read (another program lets others only read it) is
// opened for writing at the press once that has passed; one open for writing is left
// as it is, with what it has learnt.
TEST(SuccessLog, APressOpensForWritingALogThatWasOnlyReadable) {
  TempDir dir;
  const std::wstring path = dir.File(L"success.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/old\r\n"));
  UniqueFile holder(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  SuccessLog log;
  ASSERT_EQ(log.Open(dir.path()).result, LogOpening::Result::kOpened);
  EXPECT_TRUE(log.IsLogged("http://a/old"));
  EXPECT_FALSE(log.Append("http://a/1"));  // read only: not logged
  holder.reset();
  ASSERT_EQ(log.ReopenForPush().result, LogOpening::Result::kOpened);
  EXPECT_TRUE(log.IsLogged("http://a/old"));
  ASSERT_TRUE(log.Append("http://a/2"));
  const Text snapshot = log.snapshot();
  EXPECT_EQ(log.ReopenForPush().result, LogOpening::Result::kOpened);
  EXPECT_EQ(log.snapshot(), snapshot);
  log.Close();
  EXPECT_EQ(ReadBytes(path), "http://a/old\r\nhttp://a/2\r\n");
}

// No log, and none can be made (its folder is not there): nothing was ever logged, so
// nothing refuses a push; no line is written.
TEST(SuccessLog, ALogThatCannotBeMadeRefusesNothing) {
  TempDir dir;
  SuccessLog log;
  const LogOpening opening = log.Open(dir.File(L"无此文件夹"));
  EXPECT_EQ(opening.result, LogOpening::Result::kNotCreated);
  EXPECT_EQ(PushRefusalText(opening), "");
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.IsLogged("http://a/1"));
  EXPECT_FALSE(log.Append("http://a/1"));
  EXPECT_EQ(log.ReopenForPush().result, LogOpening::Result::kNotCreated);
}

}  // namespace
