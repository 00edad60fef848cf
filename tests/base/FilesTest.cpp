// The file table: open modes and shares, whole-text reads and line writes on real files.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/Files.h"
#include "base/Messages.h"
#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// One open of a file that is either missing or holds "old", with what the handle must then allow.
struct ModeCase {
  int mode;
  bool present;     // the file exists before the open
  bool opens;
  bool canRead;
  bool canWrite;
  std::string after;  // the file's bytes after the open
};

TEST(OpenFile, ModeTable) {
  // Modes 1 to 3 refuse a missing file and modes 4 to 6 create it. Mode 4 is the only one that
  // empties a file already there.
  const ModeCase cases[] = {
      {1, false, false, false, false, ""}, {1, true, true, true, false, "old"},
      {2, false, false, false, false, ""}, {2, true, true, false, true, "old"},
      {3, false, false, false, false, ""}, {3, true, true, true, true, "old"},
      {4, false, true, false, true, ""},   {4, true, true, false, true, ""},
      {5, false, true, false, true, ""},   {5, true, true, false, true, "old"},
      {6, false, true, true, true, ""},    {6, true, true, true, true, "old"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.present ? " present" : " missing"));
    // A fresh folder for each row, so that a file left by one row cannot make the next row's
    // missing file present.
    TempDir dir;
    const std::wstring path = dir.File(L"f.txt");
    if (c.present) {
      ASSERT_TRUE(WriteBytes(path, "old"));
    }
    const FileHandle file = OpenFile(path, c.mode, 1);
    EXPECT_EQ(file != 0, c.opens);
    if (!file) {
      // A refused open must not leave a new file behind.
      EXPECT_EQ(testsupport::FileExists(path), c.present);
      continue;
    }
    // A file just created reads as empty even when reading is allowed, so the read right can be
    // seen only where the file was present.
    EXPECT_EQ(!ReadWholeText(file).empty(), c.canRead && c.present);
    CloseFile(file);
    // Compared before the write below, so the bytes show what the open alone did.
    EXPECT_EQ(ReadBytes(path), c.after);
    const FileHandle again = OpenFile(path, c.mode, 1);
    EXPECT_EQ(WriteLine(again, "x"), c.canWrite);
    CloseFile(again);
  }
}

TEST(OpenFile, RefusesBadArguments) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  ASSERT_TRUE(WriteBytes(path, "x"));
  // Valid modes are 1 to 6 and valid shares 1 to 4; these calls step just outside each end. The
  // file exists, so the refusal can come only from the argument.
  EXPECT_EQ(OpenFile(path, 0, 1), 0u);
  EXPECT_EQ(OpenFile(path, 7, 1), 0u);
  EXPECT_EQ(OpenFile(path, 3, 0), 0u);
  EXPECT_EQ(OpenFile(path, 3, 5), 0u);
  // Mode 6 creates missing files, so an empty path must be turned away in both overloads, wide and
  // Text.
  EXPECT_EQ(OpenFile(std::wstring(), 6, 1), 0u);
  EXPECT_EQ(OpenFile(std::string_view(), 6, 1), 0u);
}

// What a second opener may do while the file is held with each share value.
TEST(OpenFile, ShareTable) {
  struct ShareCase {
    int share;
    bool othersRead;
    bool othersWrite;
  };
  const ShareCase cases[] = {{1, true, true}, {2, false, true}, {3, true, false}, {4, false, false}};
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "share " << c.share);
    TempDir dir;
    const std::wstring path = dir.File(L"f.txt");
    ASSERT_TRUE(WriteBytes(path, "x"));
    // Mode 3 holds the file for reading and writing, which decides what the second opener has to
    // share.
    const FileHandle held = OpenFile(path, 3, c.share);
    ASSERT_NE(held, 0u);
    auto tryOpen = [&](DWORD access) {
      // The second opener shares both reading and writing. Windows checks sharing in both
      // directions, so without this the open would fail against the held handle's own access,
      // whatever its share value.
      const UniqueFile other(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
      return static_cast<bool>(other);
    };
    EXPECT_EQ(tryOpen(GENERIC_READ), c.othersRead);
    EXPECT_EQ(tryOpen(GENERIC_WRITE), c.othersWrite);
    CloseFile(held);
  }
}

TEST(ReadWholeText, EndsAtZeroAndLeavesPositionAtEnd) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  // The length is given because a plain literal would end at its zero byte.
  ASSERT_TRUE(WriteBytes(path, std::string("a\0b", 3)));
  const FileHandle file = OpenFile(path, 6, 1);
  EXPECT_EQ(ReadWholeText(file), "a");
  // The text ended at the zero, yet the read has moved past "b". The new line therefore goes to
  // the end of the file, giving the six bytes a, 0, b, c, CR, LF.
  EXPECT_TRUE(WriteLine(file, "c"));
  CloseFile(file);
  EXPECT_EQ(ReadBytes(path), std::string("a\0bc\r\n", 6));
}

TEST(ReadWholeText, EofMarkOutsideAPairEndsTheText) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  // 0x81 0x1A is one character; the lone 0x1A after it ends the text.
  ASSERT_TRUE(WriteBytes(path, "x\x81\x1Ay\x1Az"));
  const FileHandle file = OpenFile(path, 1, 1);
  EXPECT_EQ(ReadWholeText(file), "x\x81\x1Ay");
  CloseFile(file);
}

TEST(ReadWholeText, EmptyFileAndClosedHandle) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  ASSERT_TRUE(WriteBytes(path, ""));
  const FileHandle file = OpenFile(path, 6, 1);
  EXPECT_EQ(ReadWholeText(file), "");
  CloseFile(file);
  // The variable still holds the old number after the close; a stale handle reads as empty, just
  // like handle 0.
  EXPECT_EQ(ReadWholeText(file), "");
  EXPECT_EQ(ReadWholeText(0), "");
}

TEST(ReadWholeText, ReadsAFileLargerThan100MegabytesInOnePass) {
  TempDir dir;
  const std::wstring path = dir.File(L"big.txt");
  std::string line(99, 'u');
  line += "\n";
  std::string content;
  // Lines are 100 bytes and the loop stops at the first size of at least 105906176, which is
  // 105906200. The reserve of 110100480 covers it, so the string does not regrow.
  content.reserve(105u << 20);
  while (content.size() < (101u << 20)) content += line;
  ASSERT_TRUE(WriteBytes(path, content));
  const FileHandle file = OpenFile(path, 1, 1);
  const Text text = ReadWholeText(file);
  CloseFile(file);
  EXPECT_EQ(text.size(), content.size());
  // A plain comparison, since EXPECT_EQ would try to print both huge texts on a failure.
  EXPECT_TRUE(text == content);
}

TEST(WriteLine, EmptyTextWritesOnlyTheLineEndAndNothingAfterClose) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  const FileHandle file = OpenFile(path, 6, 1);
  ASSERT_NE(file, 0u);
  EXPECT_TRUE(WriteLine(file, ""));
  EXPECT_TRUE(WriteLine(file, "ab"));
  CloseFile(file);
  EXPECT_FALSE(WriteLine(file, "lost"));
  EXPECT_FALSE(WriteLine(0, "lost"));
  CloseFile(file);  // a second close is ignored
  EXPECT_EQ(ReadBytes(path), "\r\nab\r\n");
}

TEST(WriteLine, FailedWriteLeavesThePositionWhereItWas) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  ASSERT_TRUE(WriteBytes(path, "abc"));
  const FileHandle file = OpenFile(path, 1, 1);  // read only: the write is refused
  EXPECT_EQ(ReadWholeText(file), "abc");
  // The handle from mode 1 has no write access, so the write fails and the file must keep its
  // three bytes.
  EXPECT_FALSE(WriteLine(file, "x"));
  CloseFile(file);
  EXPECT_EQ(ReadBytes(path), "abc");
}

TEST(OpenFile, WidePathsOutsideGbkAndGbkTextPaths) {
  // Hangul and the emoji, a surrogate pair in UTF-16, have no GBK form, so this file can be
  // reached only if the wide path is passed on unconverted.
  TempDir dir(L"사용자-\U0001F600");
  const std::wstring path = dir.File(L"파일.txt");
  const FileHandle file = OpenFile(path, 6, 1);
  ASSERT_NE(file, 0u);
  EXPECT_TRUE(WriteLine(file, "x"));
  CloseFile(file);
  EXPECT_EQ(ReadBytes(path), "x\r\n");

  TempDir zh(L"中文");
  const std::wstring widePath = zh.File(L"网址.txt");
  ASSERT_TRUE(WriteBytes(widePath, "ok"));
  // The same file named by its GBK Text path.
  int n = ::WideCharToMultiByte(936, 0, widePath.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // With length -1 the count n includes the final zero, so the string gets n - 1 chars and the
  // second call writes that zero over the string's own terminator.
  std::string narrow(static_cast<std::size_t>(n - 1), '\0');
  ::WideCharToMultiByte(936, 0, widePath.c_str(), -1, narrow.data(), n, nullptr, nullptr);
  const FileHandle byText = OpenFile(std::string_view(narrow), 1, 1);
  EXPECT_EQ(ReadWholeText(byText), "ok");
  CloseFile(byText);
}

TEST(RunDirectory, IsTheProgramsFolderWithoutTrailingBackslash) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring expected(self);
  // Cuts the file name together with its backslash: C:\t\run.exe becomes C:\t.
  expected.resize(expected.find_last_of(L'\\'));
  EXPECT_EQ(RunDirectory(), expected);
  EXPECT_NE(RunDirectory().back(), L'\\');
}

// Global because the window procedure is a plain callback with no access to the test's locals.
int g_dispatched = 0;

LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Counts only the posted message, so those Windows sends while creating the window do not
  // disturb the total.
  if (m == WM_APP) ++g_dispatched;
  return ::DefWindowProcW(h, m, w, l);
}

TEST(ProcessPendingMessages, DispatchesAndLeavesTheQuitMessage) {
  g_dispatched = 0;
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PendingMessagesTest";
  ::RegisterClassW(&wc);
  // A message-only window: it is not shown, but posted messages still reach its procedure.
  const UniqueWindow window(::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                              wc.hInstance, nullptr));
  ASSERT_TRUE(window);
  const HWND hwnd = window.get();
  ::PostMessageW(hwnd, WM_APP, 0, 0);
  ::PostMessageW(hwnd, WM_APP, 0, 0);
  ::PostQuitMessage(7);
  // Must hand out both posted messages and return with the quit still pending, so that the outer
  // message loop can see it and end.
  ProcessPendingMessages();
  EXPECT_EQ(g_dispatched, 2);
  MSG msg;
  // Removing the quit message proves it was left and also keeps it from reaching later tests on
  // this thread. Its wParam carries the exit code 7 given above.
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
