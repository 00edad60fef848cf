// The success log on disk: created when missing, the snapshot's lines, appends that are
// on the file at once, nothing written once closed.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "harness/TestSupport.h"
#include "submit/SuccessLog.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(SuccessLog, FirstRunCreatesAnEmptyLog) {
  TempDir dir(L"日志");
  OpenSuccessLogIn(dir.path());
  EXPECT_NE(App().successLog, 0u);
  EXPECT_TRUE(testsupport::FileExists(dir.File(L"success.txt")));
  EXPECT_EQ(App().successSnapshot, "");
  EXPECT_FALSE(IsLogged("http://a/1"));
  EXPECT_FALSE(IsLogged(""));
  CloseSuccessLog();
}

TEST(SuccessLog, SnapshotLinesAreLoggedAndAppendsGoToTheEndAtOnce) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), "http://a/page-2\r\nhttp://a/q?x=1\n"));
  OpenSuccessLogIn(dir.path());
  EXPECT_EQ(App().successSnapshot, "http://a/page-2\r\nhttp://a/q?x=1\n");
  EXPECT_TRUE(IsLogged("http://a/page-2"));
  EXPECT_TRUE(IsLogged("http://a/q?x=1"));
  EXPECT_FALSE(IsLogged("http://a/page"));
  EXPECT_FALSE(IsLogged("http://a/q"));
  ASSERT_TRUE(AppendToLog("http://a/\xE4\xB8\xAD"));
  // On the file while the log is still open: another reader sees the whole line.
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/page-2\r\nhttp://a/q?x=1\nhttp://a/\xE4\xB8\xAD\r\n");
  // A line appended in this run is not in the snapshot.
  EXPECT_FALSE(IsLogged("http://a/\xE4\xB8\xAD"));
  CloseSuccessLog();
  EXPECT_FALSE(AppendToLog("http://a/late"));
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/page-2\r\nhttp://a/q?x=1\nhttp://a/\xE4\xB8\xAD\r\n");
}

TEST(SuccessLog, ALastLineWithoutLineEndIsEndedBeforeTheNextLine) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), "http://a/1\r\nhttp://a/2"));
  OpenSuccessLogIn(dir.path());
  EXPECT_TRUE(IsLogged("http://a/2"));
  ASSERT_TRUE(AppendToLog("http://a/3"));
  ASSERT_TRUE(AppendToLog("http://a/4"));
  CloseSuccessLog();
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), "http://a/1\r\nhttp://a/2\r\nhttp://a/3\r\nhttp://a/4\r\n");
}

TEST(SuccessLog, OthersMayReadAndWriteTheLogWhileItIsOpen) {
  TempDir dir;
  OpenSuccessLogIn(dir.path());
  const std::wstring path = dir.File(L"success.txt");
  HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
  CloseSuccessLog();
}

TEST(SuccessLog, ALogThatCannotBeOpenedIsEmptyAndTakesNoLines) {
  TempDir dir;
  OpenSuccessLogIn(dir.File(L"missing-folder"));
  EXPECT_EQ(App().successLog, 0u);
  EXPECT_EQ(App().successSnapshot, "");
  EXPECT_FALSE(IsLogged("http://a/1"));
  EXPECT_FALSE(AppendToLog("http://a/1"));
  CloseSuccessLog();
  EXPECT_FALSE(testsupport::FileExists(dir.File(L"missing-folder")));
}

TEST(SuccessLog, SnapshotEndsAtTheFirstEndOfFileByte) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File(L"success.txt"), std::string("http://a/1\r\n\x1Ahttp://a/2\r\n")));
  OpenSuccessLogIn(dir.path());
  EXPECT_TRUE(IsLogged("http://a/1"));
  EXPECT_FALSE(IsLogged("http://a/2"));
  ASSERT_TRUE(AppendToLog("http://a/3"));
  CloseSuccessLog();
  EXPECT_EQ(ReadBytes(dir.File(L"success.txt")), std::string("http://a/1\r\n\x1Ahttp://a/2\r\nhttp://a/3\r\n"));
}

}  // namespace
