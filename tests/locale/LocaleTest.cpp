// Under an English Windows (code page 1252) the GBK texts still show and files are found.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/Files.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "harness/MessageBoxWatcher.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"

namespace {

using testsupport::Gbk;
using testsupport::TempDir;

// The tests below prove something only under this code page: with GBK as the system page, a plain
// ANSI conversion would give the right Chinese text too.
TEST(EnglishLocale, RunsUnderCodePage1252) { EXPECT_EQ(::GetACP(), 1252u); }

TEST(EnglishLocale, MessageBoxShowsTheGbkTextAsUnicode) {
  testsupport::MessageBoxWatcher watcher;
  EXPECT_EQ(ShowMessage(Gbk(u8"成功匹配:3条")), 0);  // OK
  ASSERT_TRUE(watcher.WaitFor(1));
  const auto seen = watcher.Seen();
  EXPECT_EQ(seen[0].caption, L"信息：");
  EXPECT_EQ(seen[0].text, L"成功匹配:3条");
}

TEST(EnglishLocale, SettingsAndFilesInAFolderOutsideGbk) {
  TempDir dir(L"사용자-设置");
  const Text value = Gbk(u8"http://例子.cn/网站地图.xml");
  WriteSettingIn(dir.path(), kKeyXmlUrl, value);
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyXmlUrl), value);
  File log(dir.File(L"success.txt"), FileMode::kReadWriteCreated);
  ASSERT_TRUE(log);
  EXPECT_TRUE(log.WriteLine("x"));
}

TEST(EnglishLocale, ProgramStartsAndShowsItsSettings) {
  TempDir dir(L"사용자");
  // The settings go in before the program starts, as GBK bytes; the edit box is then compared as
  // Unicode, so the text has to be decoded as GBK and not by the system page.
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"mip_push.ini"),
                                      "[mip_push]\r\nxmlurl=" + Gbk(u8"http://例子.cn/地图.xml") + "\r\n"));
  testsupport::RunningProgram program(dir.path());
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const auto edits = testsupport::ChildrenOfClass(window, L"Edit");
  // The address is read from the second edit box, so fewer than two must end the test before the
  // index is used.
  ASSERT_GE(edits.size(), 2u);
  EXPECT_EQ(testsupport::WindowTextOf(edits[1]), L"http://例子.cn/地图.xml");
  EXPECT_TRUE(testsupport::FileExists(dir.File(L"success.txt")));
  EXPECT_TRUE(program.CloseAndWait());
}

}  // namespace
