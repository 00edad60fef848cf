// The settings file: real files beside a program folder.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "base/Files.h"
#include "base/Settings.h"
#include "base/WinHandles_win.h"
#include "harness/ChildProcess.h"
#include "harness/TestSupport.h"

namespace {

using testsupport::Gbk;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(Settings, RoundTripInAFolderKeepsGbkBytesAndOtherSections) {
  TempDir dir(L"设置-한국");
  const Text chinese = Gbk(u8"http://例子.cn/推送?site=a&token=b");
  ASSERT_TRUE(WriteBytes(dir.File(L"mip_push.ini"), "[keep]\r\nx=1\r\n"));
  WriteSettingIn(dir.path(), kKeyApiUrl, chinese);
  WriteSettingIn(dir.path(), kKeyXmlUrl, "");
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyApiUrl), chinese);
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyXmlUrl), "");
  EXPECT_EQ(ReadBytes(dir.File(L"mip_push.ini")),
            "[keep]\r\nx=1\r\n[mip_push]\r\napiurl=" + chinese + "\r\nxmlurl=\r\n");
}

std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

const std::string kMark = "\xEF\xBB\xBF";

struct FileReadCase {
  const char* name;
  std::string file;
  std::string_view key;
  Text read;
};

// A file Notepad saved as UTF-8 starts with the mark and is read as UTF-8, its values
// converted to GBK (a character GBK lacks percent-encoded from its UTF-8 bytes); a file
// without the mark is GBK, its bytes taken as they are even when they are UTF-8.
TEST(Settings, AFileWithTheUtf8MarkIsReadAsUtf8) {
  const FileReadCase cases[] = {
      {"ChineseValue", kMark + U8(u8"[mip_push]\r\napiurl=http://例子.cn/推送?site=a&token=b\r\n"), kKeyApiUrl,
       Gbk(u8"http://例子.cn/推送?site=a&token=b")},
      {"AfterAChineseComment", kMark + U8(u8"; 设置\r\n[mip_push]\r\nthreads = 8\r\n"), kKeyThreads, "8"},
      {"OutsideGbk", kMark + U8(u8"[mip_push]\r\nxmlurl=http://a/한.xml\r\n"), kKeyXmlUrl, "http://a/%ED%95%9C.xml"},
      {"OnlyTheMark", kMark, kKeyApiUrl, ""},
      {"Utf8WithoutTheMark", U8(u8"[mip_push]\r\napiurl=http://例子.cn/\r\n"), kKeyApiUrl,
       U8(u8"http://例子.cn/")},
      {"GbkWithoutTheMark", ConcatText("[mip_push]\r\napiurl=", Gbk(u8"http://例子.cn/"), "\r\n"), kKeyApiUrl,
       Gbk(u8"http://例子.cn/")},
  };
  for (const FileReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File(L"mip_push.ini"), c.file));
    EXPECT_EQ(ReadSettingIn(dir.path(), c.key), c.read);
  }
}

struct FileWriteCase {
  const char* name;
  std::u8string_view before;  // after the mark
  std::string_view key;
  std::u8string_view value;
  std::u8string_view after;   // after the mark
};

// Saved into a file with the mark: the mark stays, the value goes in as UTF-8 into the
// one mip_push section, every other line keeps its bytes (characters GBK lacks too),
// and the value reads back as the GBK it was.
TEST(Settings, AFileWithTheUtf8MarkIsSavedAsUtf8WithTheMark) {
  const FileWriteCase cases[] = {
      {"ChineseValueOverTheKey",
       u8"[mip_push]\r\napiurl=old\r\nxmlurl=http://a/한.xml\r\n\r\n[其他]\r\n名字=值 😀\r\n", kKeyApiUrl,
       u8"http://例子.cn/推送?site=a&token=b",
       u8"[mip_push]\r\napiurl=http://例子.cn/推送?site=a&token=b\r\nxmlurl=http://a/한.xml\r\n\r\n[其他]\r\n"
       u8"名字=值 😀\r\n"},
      {"NewKeyInTheOneSection", u8"[mip_push]\r\napiurl=http://例子.cn/\r\n[其他]\r\nk=1\r\n", kKeyXmlUrl,
       u8"http://例子.cn/sitemap.xml",
       u8"[mip_push]\r\napiurl=http://例子.cn/\r\nxmlurl=http://例子.cn/sitemap.xml\r\n[其他]\r\nk=1\r\n"},
      {"OnlyTheMark", u8"", kKeyWindow, u8"10,20,800,600,0", u8"[mip_push]\r\nwindow=10,20,800,600,0\r\n"},
      {"EmptyValue", u8"[mip_push]\r\nxmlurl=http://例子.cn/\r\n", kKeyXmlUrl, u8"", u8"[mip_push]\r\nxmlurl=\r\n"},
  };
  for (const FileWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::wstring ini = dir.File(L"mip_push.ini");
    ASSERT_TRUE(WriteBytes(ini, kMark + U8(c.before)));
    WriteSettingIn(dir.path(), c.key, Gbk(c.value));
    EXPECT_EQ(ReadBytes(ini), kMark + U8(c.after));
    EXPECT_EQ(ReadSettingIn(dir.path(), c.key), Gbk(c.value));
  }
}

TEST(Settings, MissingFileAndUnwritableFolderAreSilent) {
  TempDir dir;
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyApiUrl), "");
  const std::wstring gone = dir.File(L"no-such-folder");
  WriteSettingIn(gone, kKeyApiUrl, "x");
  EXPECT_FALSE(testsupport::FileExists(gone));
  EXPECT_EQ(ReadSettingIn(gone, kKeyApiUrl), "");
}

TEST(Settings, DefaultFolderIsTheProgramsFolder) {
  const std::wstring iniPath = RunDirectory() + L"\\mip_push.ini";
  const std::string before = ReadBytes(iniPath);
  WriteSetting(kKeyXmlUrl, "http://s/sitemap.xml");
  EXPECT_EQ(ReadSetting(kKeyXmlUrl), "http://s/sitemap.xml");
  EXPECT_EQ(ReadSettingIn(RunDirectory(), kKeyXmlUrl), "http://s/sitemap.xml");
  if (before.empty()) {
    ::DeleteFileW(iniPath.c_str());
  } else {
    WriteBytes(iniPath, before);
  }
}

// The files a save left beside the settings file that are not it.
std::set<std::wstring> Leftovers(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L".." && name != L"mip_push.ini") names.insert(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

UniqueFile OpenForReading(const std::wstring& path, DWORD share) {
  return UniqueFile(
      ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ReadFrom(HANDLE file) {
  char buffer[256];
  DWORD got = 0;
  ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  if (!::ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) return "(read failed)";
  return std::string(buffer, got);
}

const std::string kBefore = "[keep]\r\nx=1\r\n[mip_push]\r\napiurl=old\r\n";

// Another program reading the file, sharing it as our programs do (the console program
// reads it while a window may save): the save lands, the reader goes on reading the old
// file, and nothing is left beside it once the reader is done.
TEST(Settings, ASaveLandsWhileAnotherProgramReadsTheFile) {
  TempDir dir;
  const std::wstring ini = dir.File(L"mip_push.ini");
  ASSERT_TRUE(WriteBytes(ini, kBefore));
  {
    const UniqueFile reader = OpenForReading(ini, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader);
    WriteSettingIn(dir.path(), kKeyApiUrl, "new");
    EXPECT_EQ(ReadBytes(ini), "[keep]\r\nx=1\r\n[mip_push]\r\napiurl=new\r\n");
    EXPECT_EQ(ReadFrom(reader.get()), kBefore);
  }
  // The old file goes once its reader has let go of it.
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

// A file that is there but cannot be read whole is left as it was and nothing is saved
// (rewritten from nothing it would keep only the one key): another program holds it
// and lets no one read, or it is too large to read into memory. Nothing is left beside it.
TEST(Settings, AFileThatCannotBeReadIsLeftAsItWas) {
  {
    TempDir dir;
    const std::wstring ini = dir.File(L"mip_push.ini");
    ASSERT_TRUE(WriteBytes(ini, kBefore));
    {
      const UniqueFile holder = OpenForReading(ini, FILE_SHARE_DELETE);
      ASSERT_TRUE(holder);
      WriteSettingIn(dir.path(), kKeyApiUrl, "new");
      EXPECT_EQ(ReadSettingIn(dir.path(), kKeyApiUrl), "");  // unreadable, not "old"
    }
    EXPECT_EQ(ReadBytes(ini), kBefore);
    EXPECT_TRUE(Leftovers(dir.path()).empty());
  }
  {
    // 3 GB, sparse: our section at its start, then nothing but zeros; far past what a
    // 32-bit program can hold at once.
    TempDir dir;
    const std::wstring ini = dir.File(L"mip_push.ini");
    ASSERT_TRUE(WriteBytes(ini, kBefore));
    constexpr LONGLONG kSize = 3ll << 30;
    {
      const UniqueFile file(::CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(file);
      DWORD returned = 0;
      ::DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
      LARGE_INTEGER end;
      end.QuadPart = kSize;
      if (!::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
        GTEST_SKIP() << "no room for a 3 GB file here";
      }
    }
    WriteSettingIn(dir.path(), kKeyApiUrl, "new");
    WIN32_FILE_ATTRIBUTE_DATA after{};
    ASSERT_TRUE(::GetFileAttributesExW(ini.c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ((static_cast<LONGLONG>(after.nFileSizeHigh) << 32) | after.nFileSizeLow, kSize);
    const UniqueFile file = OpenForReading(ini, FILE_SHARE_READ);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadFrom(file.get()).substr(0, kBefore.size()), kBefore);
    EXPECT_TRUE(Leftovers(dir.path()).empty());
  }
}

// A program that holds the file open and does not share its deletion keeps it from
// being replaced: the save does not land, and the file and the folder stay as they were.
TEST(Settings, ASaveOverAFileHeldWithoutSharingDeletionChangesNothing) {
  TempDir dir;
  const std::wstring ini = dir.File(L"mip_push.ini");
  ASSERT_TRUE(WriteBytes(ini, kBefore));
  {
    const UniqueFile reader = OpenForReading(ini, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader);
    WriteSettingIn(dir.path(), kKeyApiUrl, "new");
    EXPECT_EQ(ReadFrom(reader.get()), kBefore);
  }
  EXPECT_EQ(ReadBytes(ini), kBefore);
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

std::wstring SaverPath() {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.rfind(L'\\') + 1) + L"settings_saver.exe";
}

// A saver started with NUL for its standard handles; ended and waited for when the
// object goes, so none outlives the test.
class Saver {
 public:
  Saver(const std::wstring& folder, const wchar_t* prefix, int count, const std::wstring& event) {
    testsupport::ProgramStart start;
    start.exe = SaverPath();
    start.arguments = testsupport::Quoted(folder) + L" " + prefix + L" " + std::to_wstring(count) + L" " + event;
    started_ = testsupport::StartProgram(start);
  }
  ~Saver() { testsupport::EndAndWait(started_.process.get()); }
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;
  [[nodiscard]] HANDLE process() const { return started_.process.get(); }

 private:
  testsupport::StartedProgram started_;
};

// Two programs save the same key 100 times each at the same moment while this one reads
// the settings as the console program does: every read finds a whole file (the other
// key always there, the saved key one program's value), and the file ends as one
// program's last save made it, with nothing left beside it.
TEST(Settings, TwoProgramsSavingAtOnceAlwaysLeaveAWholeFile) {
  TempDir dir;
  const std::wstring ini = dir.File(L"mip_push.ini");
  ASSERT_TRUE(WriteBytes(ini, "[mip_push]\r\nxmlurl=kept\r\napiurl=first\r\n"));
  constexpr int kSaves = 100;
  std::set<Text> versions = {"first"};
  for (int i = 0; i < kSaves; ++i) {
    versions.insert("A-" + std::to_string(i));
    versions.insert("B-" + std::to_string(i));
  }
  const std::wstring eventName = L"quenlo-settings-test-" + std::to_wstring(::GetCurrentProcessId());
  const UniqueHandleW32 go(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
  ASSERT_TRUE(go);
  const Saver a(dir.path(), L"A", kSaves, eventName);
  const Saver b(dir.path(), L"B", kSaves, eventName);
  ASSERT_TRUE(a.process() && b.process()) << "settings_saver.exe could not be started";
  ::SetEvent(go.get());
  const HANDLE savers[] = {a.process(), b.process()};
  int reads = 0;
  std::set<Text> seen;
  do {
    ++reads;
    ASSERT_EQ(ReadSettingIn(dir.path(), kKeyXmlUrl), "kept") << "read " << reads;
    const Text value = ReadSettingIn(dir.path(), kKeyApiUrl);
    ASSERT_EQ(versions.count(value), 1u) << "read " << reads << ": " << value;
    seen.insert(value);
  } while (::WaitForMultipleObjects(2, savers, TRUE, 0) == WAIT_TIMEOUT);
  ASSERT_EQ(::WaitForMultipleObjects(2, savers, TRUE, 120000), WAIT_OBJECT_0);
  for (const HANDLE saver : savers) {
    DWORD code = 1;
    ::GetExitCodeProcess(saver, &code);
    EXPECT_EQ(code, 0u);
  }
  const std::string last = ReadBytes(ini);
  EXPECT_TRUE(last == "[mip_push]\r\nxmlurl=kept\r\napiurl=A-99\r\n" ||
              last == "[mip_push]\r\nxmlurl=kept\r\napiurl=B-99\r\n")
      << last;
  EXPECT_TRUE(Leftovers(dir.path()).empty());
  std::printf("[ settings ] %d reads while the two programs saved, %zu versions seen\n", reads, seen.size());
}

}  // namespace
