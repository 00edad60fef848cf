// Bad files beside the program: a success log that is huge, binary, held by another
// program or read-only, a settings file that is binary, huge or read-only. The window
// opens all the same, a batch runs, a push the log could not take says so in its row
// (never a plain "提交成功"), and nothing that was in the files is lost. A log that is
// there but cannot be opened, or is too large to read whole, stops any push before it
// starts, with a box; no other box is shown for any of it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleRun.h"
#include "PeersClient.h"
#include "ProgramDriver.h"
#include "base/Encoding.h"
#include "base/Settings.h"
#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"

namespace {

using e2e::kSiteRoot;
using e2e::ProgramDriver;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

std::string Site(const std::string& path) { return std::string(kSiteRoot) + path; }

std::string GbkOf(const std::wstring& w) {
  const int n = ::WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring WideOf(const std::string& s) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

const std::string kOld = Site("/old/logged.html");  // in every readable log
const std::string kNew = Site("/new/1.html");

// Bytes that are no text: zero bytes, an end-of-file byte, invalid GBK, no final line end.
const std::string kBinary("\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR\xFF\xFE\x81\x00\x7F", 22);

std::string HugeLog() {
  std::string log;
  log.reserve(50u << 20);
  for (int i = 0; i < 1000000; ++i) log += Site("/old/" + std::to_string(i) + ".html") + "\r\n";
  return log + kOld + "\r\n";
}

// A settings file of about 100 MB: another program's section, then ours.
std::string HugeSettings() {
  std::string ini;
  ini.reserve(101u << 20);
  ini += "[other]\r\n";
  const std::string line = "k=" + std::string(1000, 'v') + "\r\n";
  while (ini.size() < (100u << 20)) ini += line;
  return ini + "[mip_push]\r\napiurl=" + GbkOf(e2e::kEndpointW) + "\r\n";
}

// Holds a file open in this process the way another program would.
UniqueFile Hold(const std::wstring& path, DWORD share) {
  return UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The CR LF lines of a text, sorted.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string OldLog() { return kOld + "\r\n"; }
std::string Binary() { return kBinary; }
std::string NoFile() { return {}; }

// True when the file cannot be opened for writing (the test fixture mounted it read-only).
bool ReadOnly(const std::wstring& path) {
  return !UniqueFile(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
}

struct BadFileCase {
  const char* name;
  // A folder the test fixture prepared under the build folder, holding a file it made
  // read-only (as root the only way: the file is mounted read-only); null: a fresh folder
  // with the two files below.
  const wchar_t* preparedFolder;
  std::string (*log)();       // success.txt before the start (made when the case runs)
  std::string (*settings)();  // mip_push.ini before the start; empty: none
  bool logHeld;               // another program holds success.txt...
  DWORD heldShare;            // ...sharing this much with others
  // The first press is refused with a box and sends nothing (the log is there, but the
  // program could not open it, so it knows nothing of what was pushed); the hold then
  // ends, and the next press opens the log again and pushes.
  bool firstPressRefused;
  bool oldIsKnown;            // the program read the log: the old URL counts as logged
  bool logWritable;           // the new push reaches the log
  bool settingsWritable;      // the press stores the endpoint
  friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
};

const BadFileCase kCases[] = {
    {"HugeLog", nullptr, HugeLog, NoFile, false, 0, false, true, true, true},
    {"BinaryLog", nullptr, Binary, NoFile, false, 0, false, false, true, true},
    {"LogHeldExclusively", nullptr, OldLog, NoFile, true, 0, true, true, true, true},
    {"LogHeldForReadingOnly", nullptr, OldLog, NoFile, true, FILE_SHARE_READ, false, true, false, true},
    {"ReadOnlyLog", L"readonly\\log", nullptr, nullptr, false, 0, false, true, false, true},
    {"BinarySettings", nullptr, OldLog, Binary, false, 0, false, true, true, true},
    {"HugeSettings", nullptr, OldLog, HugeSettings, false, 0, false, true, true, true},
    {"ReadOnlySettings", L"readonly\\settings", nullptr, nullptr, false, 0, false, true, true, false},
};

constexpr wchar_t kNotOpened[] = L"success.txt 无法打开，为避免重复推送，本次不提交。";

class BadFiles : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFiles, WindowOpensBatchRunsAndNothingIsLost) {
  const BadFileCase& c = GetParam();
  e2e::PeersClient peers;
  ASSERT_TRUE(peers.Reset()) << "the test peers do not answer";
  testsupport::TempDir temp(L"badfiles");
  const std::wstring folder = c.preparedFolder ? testsupport::BuildPath(c.preparedFolder) : temp.path();
  const std::wstring logPath = folder + L"\\success.txt", iniPath = folder + L"\\mip_push.ini";
  std::string logBefore, settingsBefore;
  if (c.preparedFolder) {
    logBefore = ReadBytes(logPath);
    settingsBefore = ReadBytes(iniPath);
    ASSERT_EQ(logBefore, OldLog());
    if (!ReadOnly(logPath) && !ReadOnly(iniPath)) {
      GTEST_SKIP() << "the prepared file is writable here (no read-only mount outside the test namespace)";
    }
  } else {
    logBefore = c.log();
    settingsBefore = c.settings();
    ASSERT_TRUE(WriteBytes(logPath, logBefore));
    if (!settingsBefore.empty()) {
      ASSERT_TRUE(WriteBytes(iniPath, settingsBefore));
    }
  }
  UniqueFile held;
  if (c.logHeld) {
    held = Hold(logPath, c.heldShare);
    ASSERT_TRUE(held) << "could not hold the log";
  }

  {
    ProgramDriver program(folder);
    ASSERT_TRUE(program.ready()) << "the window did not open";
    if (c.name == std::string("HugeSettings")) {
      EXPECT_EQ(program.Endpoint(), e2e::kEndpointW);
    }
    program.SetEndpoint(e2e::kEndpointW);
    const std::string list = "listing";
    ASSERT_TRUE(peers.PutSitemap(list, e2e::SitemapOf({kOld, kNew})));
    ASSERT_EQ(program.FetchSitemap(WideOf(Site("/sitemap/" + list))), 2);
    std::size_t boxesBefore = program.MessagesSeen().size();  // the fetch's count
    if (c.firstPressRefused) {
      program.PressStart();
      ASSERT_TRUE(program.WaitUntil([&] { return program.MessagesSeen().size() == boxesBefore + 1; }, 30000));
      const testsupport::SeenMessageBox box = program.MessagesSeen().back();
      EXPECT_EQ(box.caption, L"信息：");
      EXPECT_EQ(box.text.rfind(kNotOpened, 0), 0u) << testing::PrintToString(box.text);
      EXPECT_GT(box.text.size(), std::wstring(kNotOpened).size());  // and the system's reason
      EXPECT_EQ(program.StartCaption(), L"启动");
      EXPECT_EQ(program.Cell(1, 2), L"");
      EXPECT_EQ(peers.Counts().validator, 0);
      // The other program lets the log go: the next press takes it.
      held.reset();
      boxesBefore = program.MessagesSeen().size();
    }
    program.PressStart();
    ASSERT_TRUE(program.WaitForBatchEnd(60000)) << "the batch did not end";

    const wchar_t* pushed = c.logWritable ? L"提交成功" : L"提交成功，但未写入success.txt";
    EXPECT_EQ(program.Cell(0, 2), c.oldIsKnown ? L"重复提交" : pushed);
    EXPECT_EQ(program.Cell(1, 1), L"校验通过");
    EXPECT_EQ(program.Cell(1, 2), pushed);
    ASSERT_TRUE(program.Close(60000));
    // Nothing of it was worth a message box of its own (the rows tell): the batch's
    // summary was the only one.
    EXPECT_EQ(program.MessagesSeen().size(), boxesBefore + 1);
  }
  held.reset();

  // The log lost nothing and, where it could, took whole lines of what was accepted.
  // Rows on several workers reach the log in the order they finish, which need not be
  // the order the endpoint took them in: the lines added are compared as a set.
  std::string kept = logBefore;
  if (c.logWritable && !kept.empty() && kept.back() != '\n') kept += "\r\n";
  const std::string log = ReadBytes(logPath);
  ASSERT_TRUE(log.compare(0, kept.size(), kept) == 0) << "success.txt lost what it held";
  const std::string added = log.substr(kept.size());
  EXPECT_TRUE(added.empty() || added.ends_with("\r\n")) << "success.txt ends in a torn line";
  EXPECT_EQ(SortedLines(added), SortedLines(c.logWritable ? peers.Accepted() : std::string()))
      << "the lines added to success.txt are not the accepted ones";

  // The settings file lost nothing either; the endpoint is stored where it can be.
  if (!settingsBefore.empty()) {
    const std::string ini = ReadBytes(iniPath);
    if (c.settingsWritable) {
      EXPECT_EQ(ReadSettingIn(folder, "apiurl"), GbkOf(e2e::kEndpointW));
      EXPECT_NE(ini.find(settingsBefore.substr(0, settingsBefore.find("[mip_push]"))), std::string::npos)
          << "the settings file lost what it held";
    } else {
      EXPECT_TRUE(ini == settingsBefore) << "a read-only settings file was changed";
    }
  }
}

// A program folder the program may not write (build/readonly/folder, mounted read-only
// by the test fixture): the settings are read, the log's lines are known, and an
// accepted push says it could not be logged; the summary says the push ledger could not
// take it either.
TEST(BadFolder, ReadOnlyProgramFolder) {
  const std::wstring folder = testsupport::BuildPath(L"readonly\\folder");
  const std::wstring probe = folder + L"\\probe.txt";
  {
    UniqueFile created(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (created) {
      created.reset();
      ::DeleteFileW(probe.c_str());
      GTEST_SKIP() << "the folder is writable here (no read-only mount outside the test namespace)";
    }
  }
  e2e::PeersClient peers;
  ASSERT_TRUE(peers.Reset()) << "the test peers do not answer";
  const std::string logBefore = ReadBytes(folder + L"\\success.txt");
  const std::string settingsBefore = ReadBytes(folder + L"\\mip_push.ini");
  ASSERT_EQ(logBefore, kOld + "\r\n");
  {
    ProgramDriver program(folder, false);
    ASSERT_TRUE(program.ready()) << "the window did not open";
    EXPECT_EQ(program.Endpoint(), e2e::kEndpointW);
    ASSERT_TRUE(peers.PutSitemap("readonly", e2e::SitemapOf({kOld, kNew})));
    ASSERT_EQ(program.FetchSitemap(WideOf(Site("/sitemap/readonly"))), 2);
    const std::size_t boxesBefore = program.MessagesSeen().size();  // the fetch's count
    program.PressStart();
    ASSERT_TRUE(program.WaitForBatchEnd(60000)) << "the batch did not end";
    EXPECT_EQ(program.Cell(0, 2), L"重复提交");
    EXPECT_EQ(program.Cell(1, 1), L"校验通过");
    EXPECT_EQ(program.Cell(1, 2), L"提交成功，但未写入success.txt");
    // Nor can the push ledger be written there.
    EXPECT_EQ(program.Summaries().back(), L"批量提交结束：提交成功 1 条，重复提交 1 条，校验不通过 0 条，失败 0 条，未提交 0 条"
                                          L"，今日共提交成功 0 条（推送记录未能写入）");
    ASSERT_TRUE(program.Close(60000));
    EXPECT_EQ(program.MessagesSeen().size(), boxesBefore + 1);
  }
  EXPECT_EQ(peers.Accepted(), kNew + "\r\n");
  EXPECT_EQ(ReadBytes(folder + L"\\success.txt"), logBefore);
  EXPECT_EQ(ReadBytes(folder + L"\\mip_push.ini"), settingsBefore);
}

// Two windows on a program folder that holds no success.txt and may not be written
// (build/readonly/nolog): nothing was ever logged there, so both push, each row saying
// it could not be logged; the holds, with no log file to lock, still keep the two from
// pushing a URL twice, and a URL one of them pushed reads "重复提交" in the other.
TEST(BadFolder, TwoWindowsOnAReadOnlyFolderWithoutALogPushEachUrlOnce) {
  const std::wstring folder = testsupport::BuildPath(L"readonly\\nolog");
  const std::wstring probe = folder + L"\\probe.txt";
  {
    UniqueFile created(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (created) {
      created.reset();
      ::DeleteFileW(probe.c_str());
      GTEST_SKIP() << "the folder is writable here (no read-only mount outside the test namespace)";
    }
  }
  ASSERT_FALSE(testsupport::FileExists(folder + L"\\success.txt"));
  e2e::PeersClient peers;
  ASSERT_TRUE(peers.Reset("{\"validator\":{\"mode\":\"instant\",\"delayMs\":20}}")) << "the test peers do not answer";
  constexpr int kRows = 30;
  std::vector<std::string> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back(Site("/nolog/" + std::to_string(i) + ".html"));
  ASSERT_TRUE(peers.PutSitemap("nolog", e2e::SitemapOf(rows)));
  ProgramDriver first(folder, false);
  ProgramDriver second(folder, false);
  ASSERT_TRUE(first.ready() && second.ready()) << "a window did not open";
  for (ProgramDriver* program : {&first, &second}) {
    EXPECT_EQ(program->Endpoint(), e2e::kEndpointW);
    ASSERT_EQ(program->FetchSitemap(WideOf(Site("/sitemap/nolog"))), kRows);
  }
  first.PressStart();
  second.PressStart();
  ASSERT_TRUE(first.WaitForBatchEnd(120000) && second.WaitForBatchEnd(120000)) << "a batch did not end";

  const std::vector<std::string> accepted = SortedLines(peers.Accepted());
  std::vector<std::string> expected = rows;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(accepted, expected) << "a URL was pushed twice, or not at all";
  int pushed = 0;
  for (int row = 0; row < kRows; ++row) {
    for (const ProgramDriver* program : {&first, &second}) {
      const std::wstring cell = program->Cell(row, 2);
      EXPECT_TRUE(cell == L"提交成功，但未写入success.txt" || cell == L"重复提交") << row << ": " << cell;
      pushed += cell == L"提交成功，但未写入success.txt";
    }
  }
  EXPECT_EQ(pushed, kRows);
  EXPECT_TRUE(first.Close(60000));
  EXPECT_TRUE(second.Close(60000));
  EXPECT_FALSE(testsupport::FileExists(folder + L"\\success.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

}  // namespace

// A success log too large for the program to hold (2000 MB, sparse: one line, then
// zeros) cannot be read whole, so a push would send again what it could not see: the
// window says so in one box and starts no batch; the console program exits 3 with the
// same words. Checking only still runs.
class LogNotReadWhole : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peers_.Reset()) << "the test peers do not answer";
    ASSERT_TRUE(WriteBytes(log_, kOld + "\r\n"));
    const UniqueFile file(::CreateFileW(log_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD returned = 0;
    ::DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = 2000ll << 20;
    if (!::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
      GTEST_SKIP() << "no room for a 2000 MB file here";
    }
    ASSERT_TRUE(peers_.PutSitemap("unread", e2e::SitemapOf({kNew})));
  }
  [[nodiscard]] LONGLONG LogSize() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(log_.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  e2e::PeersClient peers_;
  testsupport::TempDir dir_{L"unread"};
  const std::wstring log_ = dir_.File(L"success.txt");
};

constexpr wchar_t kNotReadWhole[] = L"success.txt 无法完整读取，为避免重复推送，本次不提交。";

TEST_F(LogNotReadWhole, TheWindowSaysSoAndStartsNoBatch) {
  ProgramDriver program(dir_.path());
  ASSERT_TRUE(program.ready()) << "the window did not open";
  program.SetEndpoint(e2e::kEndpointW);
  ASSERT_EQ(program.FetchSitemap(WideOf(Site("/sitemap/unread"))), 1);
  const std::size_t boxesBefore = program.MessagesSeen().size();
  program.PressStart();
  ASSERT_TRUE(program.WaitUntil([&] { return program.MessagesSeen().size() == boxesBefore + 1; }, 30000));
  const testsupport::SeenMessageBox box = program.MessagesSeen().back();
  EXPECT_EQ(box.caption, L"信息：");
  EXPECT_EQ(box.text.rfind(kNotReadWhole, 0), 0u);
  EXPECT_GT(box.text.size(), std::wstring(kNotReadWhole).size());  // and the system's reason
  EXPECT_EQ(program.StartCaption(), L"启动");
  EXPECT_EQ(program.Cell(0, 2), L"");
  ASSERT_TRUE(program.Close(60000));
  // Nothing was sent, then or later: the program is gone now.
  EXPECT_EQ(peers_.Counts().validator, 0);
  EXPECT_EQ(LogSize(), 2000ll << 20);
}

TEST_F(LogNotReadWhole, TheConsoleProgramExitsThreeButStillChecks) {
  const e2e::ConsoleResult pushing = e2e::RunConsole(
      {L"--dir", dir_.path(), L"--sitemap", WideOf(Site("/sitemap/unread")), L"--endpoint", e2e::kEndpointW,
       L"--quiet"});
  EXPECT_EQ(pushing.exitCode, 3u);
  const std::string words = testsupport::Utf8(GbkFromUtf16(kNotReadWhole));
  EXPECT_EQ(pushing.err.rfind(words, 0), 0u) << pushing.err;
  EXPECT_EQ(pushing.out, "");
  EXPECT_EQ(peers_.Counts().validator, 0);

  const e2e::ConsoleResult checking = e2e::RunConsole(
      {L"--dir", dir_.path(), L"--sitemap", WideOf(Site("/sitemap/unread")), L"--check-only", L"--quiet"});
  EXPECT_EQ(checking.exitCode, 0u) << checking.err;
  EXPECT_EQ(peers_.Counts().validator, 1);
  EXPECT_EQ(peers_.Counts().push, 0);
  EXPECT_EQ(LogSize(), 2000ll << 20);
}
