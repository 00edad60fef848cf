// The settings file: real files beside a program folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/Files.h"
#include "base/Settings.h"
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

}  // namespace
