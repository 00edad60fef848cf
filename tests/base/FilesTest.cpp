// Files: open modes and shares, whole-text reads and line writes on real files.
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

// Opens real files through File in temporary folders, then compares what was read, written or
// refused with the bytes left on disk. The rows of ModeCase say what each FileMode does to a
// present and to a missing file, and a second table does the same for FileShare. The last two
// tests need no such folder: one asks for the program's own directory, the other runs the thread's
// message queue through a hidden window.
struct ModeCase {
  FileMode mode;
  bool present;     // the file exists before the open
  bool opens;
  bool canRead;
  bool canWrite;
  std::string after;  // the file's bytes after the open
};

TEST(OpenFile, ModeTable) {
  const ModeCase cases[] = {
      {FileMode::kRead, false, false, false, false, ""},
      {FileMode::kRead, true, true, true, false, "old"},
      {FileMode::kWrite, false, false, false, false, ""},
      {FileMode::kWrite, true, true, false, true, "old"},
      {FileMode::kReadWrite, false, false, false, false, ""},
      {FileMode::kReadWrite, true, true, true, true, "old"},
      {FileMode::kWriteEmptied, false, true, false, true, ""},
      {FileMode::kWriteEmptied, true, true, false, true, ""},
      {FileMode::kWriteCreated, false, true, false, true, ""},
      {FileMode::kWriteCreated, true, true, false, true, "old"},
      {FileMode::kReadWriteCreated, false, true, true, true, ""},
      {FileMode::kReadWriteCreated, true, true, true, true, "old"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << (c.present ? " present" : " missing"));
    // A new folder for each row, so that a file made by one mode is not already present for the
    // next.
    TempDir dir;
    const std::wstring path = dir.File(L"f.txt");
    if (c.present) {
      ASSERT_TRUE(WriteBytes(path, "old"));
    }
    File file(path, c.mode);
    EXPECT_EQ(static_cast<bool>(file), c.opens);
    if (!file) {
      // A refused open must leave the disk as it was, neither creating the missing file nor
      // removing the present one.
      EXPECT_EQ(testsupport::FileExists(path), c.present);
      continue;
    }
    // A file that was just created is empty and gives no text even in a mode that may read, so
    // canRead counts only when the file was present.
    EXPECT_EQ(!file.ReadWholeText().empty(), c.canRead && c.present);
    file.Close();
    EXPECT_EQ(ReadBytes(path), c.after);
    // The write is tried on a second open because it would change the bytes that were just
    // compared with after.
    File again(path, c.mode);
    EXPECT_EQ(again.WriteLine("x"), c.canWrite);
  }
}

TEST(OpenFile, AnEmptyPathOpensNothing) {
  // The wide and the narrow constructor both refuse an empty path, even in a mode that creates
  // files.
  EXPECT_FALSE(File(std::wstring(), FileMode::kReadWriteCreated));
  EXPECT_FALSE(File(std::string_view(), FileMode::kReadWriteCreated));
  // A File built without a path acts like a closed one: it reads as empty text and refuses writes.
  File none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.ReadWholeText(), "");
  EXPECT_FALSE(none.WriteLine("x"));
}

// One owner at a time: a moved file is open in its new place only, and closed once.
TEST(OpenFile, AMovedFileHasOneOwner) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  // Opened with no sharing so that a handle left behind by a move would show: the exclusive open
  // further down would then fail.
  File first(path, FileMode::kReadWriteCreated, FileShare::kNone);
  ASSERT_TRUE(first);
  File second = std::move(first);
  // The moved-from object is used on purpose, here and in the write below; it has to report closed
  // and refuse.
  EXPECT_FALSE(first);
  EXPECT_TRUE(second.WriteLine("a"));
  EXPECT_FALSE(first.WriteLine("lost"));
  File third;
  third = std::move(second);
  EXPECT_TRUE(third.WriteLine("b"));
  third.Close();
  // Closed: another program may hold it for itself now.
  EXPECT_TRUE(File(path, FileMode::kRead, FileShare::kNone));
  // The text lost is absent, and b follows a, so the write position moved along with the handle.
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
}

// What a second opener may do while the file is held with each share value.
TEST(OpenFile, ShareTable) {
  struct ShareCase {
    FileShare share;
    bool othersRead;
    bool othersWrite;
  };
  const ShareCase cases[] = {{FileShare::kAll, true, true},
                             {FileShare::kNoReading, false, true},
                             {FileShare::kNoWriting, true, false},
                             {FileShare::kNone, false, false}};
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "share " << static_cast<int>(c.share));
    TempDir dir;
    const std::wstring path = dir.File(L"f.txt");
    ASSERT_TRUE(WriteBytes(path, "x"));
    const File held(path, FileMode::kReadWrite, c.share);
    ASSERT_TRUE(held);
    // Calls CreateFileW directly so that the held file's share value alone decides. The opener
    // shares both reading and writing because Windows checks sharing in both directions: held has
    // both accesses, and a narrower share here would fail even against kAll.
    auto tryOpen = [&](DWORD access) {
      const UniqueFile other(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
      // The handle closes as the lambda returns, so the try for reading cannot get in the way of
      // the try for writing.
      return static_cast<bool>(other);
    };
    EXPECT_EQ(tryOpen(GENERIC_READ), c.othersRead);
    EXPECT_EQ(tryOpen(GENERIC_WRITE), c.othersWrite);
  }
}

TEST(ReadWholeText, EndsAtZeroAndLeavesPositionAtEnd) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  ASSERT_TRUE(WriteBytes(path, std::string("a\0b", 3)));
  File file(path, FileMode::kReadWriteCreated);
  EXPECT_EQ(file.ReadWholeText(), "a");
  // The text ended at the zero byte, but the position is after all 3 bytes, so c lands behind b
  // and the file grows to 6 bytes with the line end.
  EXPECT_TRUE(file.WriteLine("c"));
  file.Close();
  EXPECT_EQ(ReadBytes(path), std::string("a\0bc\r\n", 6));
}

TEST(ReadWholeText, EofMarkOutsideAPairEndsTheText) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  // 0x81 0x1A is one character; the lone 0x1A after it ends the text.
  ASSERT_TRUE(WriteBytes(path, "x\x81\x1Ay\x1Az"));
  File file(path, FileMode::kRead);
  // A search for the first 0x1A that ignored pairs would cut the character in half and return only
  // 2 bytes.
  EXPECT_EQ(file.ReadWholeText(), "x\x81\x1Ay");
}

TEST(ReadWholeText, EmptyFileAndClosedFile) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  ASSERT_TRUE(WriteBytes(path, ""));
  File file(path, FileMode::kReadWriteCreated);
  EXPECT_EQ(file.ReadWholeText(), "");
  file.Close();
  // A closed file and an empty one both read as empty text, so a caller has to test the File
  // itself to tell them apart.
  EXPECT_EQ(file.ReadWholeText(), "");
}

TEST(ReadWholeText, ReadsAFileLargerThan100MegabytesInOnePass) {
  TempDir dir;
  const std::wstring path = dir.File(L"big.txt");
  // With its line feed a line is 100 bytes, so the loop stops at the first multiple of 100 that
  // reaches 101 MiB: 105906200 bytes, within the space reserved.
  std::string line(99, 'u');
  line += "\n";
  std::string content;
  content.reserve(105u << 20);
  while (content.size() < (101u << 20)) content += line;
  ASSERT_TRUE(WriteBytes(path, content));
  File file(path, FileMode::kRead);
  const Text text = file.ReadWholeText();
  EXPECT_EQ(text.size(), content.size());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, each over 100 MB, on a
  // mismatch.
  EXPECT_TRUE(text == content);
}

TEST(WriteLine, EmptyTextWritesOnlyTheLineEndAndNothingAfterClose) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  File file(path, FileMode::kReadWriteCreated);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file.WriteLine(""));
  EXPECT_TRUE(file.WriteLine("ab"));
  file.Close();
  EXPECT_FALSE(file.WriteLine("lost"));
  file.Close();  // a second close is ignored
  EXPECT_EQ(ReadBytes(path), "\r\nab\r\n");
}

TEST(WriteLine, FailedWriteLeavesThePositionWhereItWas) {
  TempDir dir;
  const std::wstring path = dir.File(L"f.txt");
  ASSERT_TRUE(WriteBytes(path, "abc"));
  File file(path, FileMode::kRead);  // read only: the write is refused
  EXPECT_EQ(file.ReadWholeText(), "abc");
  EXPECT_FALSE(file.WriteLine("x"));
  file.Close();
  EXPECT_EQ(ReadBytes(path), "abc");
}

TEST(OpenFile, WidePathsOutsideGbkAndGbkTextPaths) {
  // Code page 936 has no Hangul and no emoji, so this path would be damaged by any detour through
  // GBK; it has to reach the system as UTF-16.
  TempDir dir(L"사용자-\U0001F600");
  const std::wstring path = dir.File(L"파일.txt");
  File file(path, FileMode::kReadWriteCreated);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file.WriteLine("x"));
  file.Close();
  EXPECT_EQ(ReadBytes(path), "x\r\n");

  TempDir zh(L"中文");
  const std::wstring widePath = zh.File(L"网址.txt");
  ASSERT_TRUE(WriteBytes(widePath, "ok"));
  // The same file named by its GBK Text path.
  int n = ::WideCharToMultiByte(936, 0, widePath.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes n count the final zero too, so the string is one shorter. The second call
  // then writes that zero over the string's own terminator.
  std::string narrow(static_cast<std::size_t>(n - 1), '\0');
  ::WideCharToMultiByte(936, 0, widePath.c_str(), -1, narrow.data(), n, nullptr, nullptr);
  File byText(std::string_view(narrow), FileMode::kRead);
  EXPECT_EQ(byText.ReadWholeText(), "ok");
}

TEST(RunDirectory, IsTheProgramsFolderWithoutTrailingBackslash) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring expected(self);
  // Cuts from the last backslash on, so C:\a\b.exe becomes C:\a.
  expected.resize(expected.find_last_of(L'\\'));
  EXPECT_EQ(RunDirectory(), expected);
  EXPECT_NE(RunDirectory().back(), L'\\');
}

// A window procedure is a plain function with no access to the test's locals, so the count is a
// global, and the test sets it to 0 before use.
int g_dispatched = 0;

// Counts WM_APP alone, because creating and destroying the window also sends messages through
// here.
LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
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
  // A child of HWND_MESSAGE is a message-only window: it takes posted messages but is never shown.
  const UniqueWindow window(::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                              wc.hInstance, nullptr));
  ASSERT_TRUE(window);
  const HWND hwnd = window.get();
  ::PostMessageW(hwnd, WM_APP, 0, 0);
  ::PostMessageW(hwnd, WM_APP, 0, 0);
  ::PostQuitMessage(7);
  ProcessPendingMessages();
  EXPECT_EQ(g_dispatched, 2);
  MSG msg;
  // The quit message has to outlast the call so that an outer message loop can still see it and
  // end; its wParam is the code given to PostQuitMessage. PM_REMOVE takes it off the queue, where
  // it could end a later loop on this thread.
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
