// The real program against the real peers, driven from outside: a batch of mixed rows,
// a quota running out, services down, slow and broken, a second press, a list replaced,
// the window closed and the process killed mid-batch. After each, success.txt holds
// exactly what the push endpoint's own record accepted, and mip_push.ini the endpoint.
#include <gtest/gtest.h>

#include <memory>

#include "PeersClient.h"
#include "ProgramDriver.h"
#include "base/Settings.h"
#include "harness/TestSupport.h"
#include "harness/Clipboard.h"
#include "ui/ResultsMenu_win.h"

namespace {

using e2e::kEndpointW;
using e2e::kSiteRoot;
using e2e::ProgramDriver;
using testsupport::Gbk;

// The bytes of a UTF-8 literal.
std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

std::string Site(const std::string& path) { return std::string(kSiteRoot) + path; }

std::wstring Wide(std::u8string_view s) {
  const std::string bytes = U8(s);
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return w;
}

std::wstring WideSite(const std::string& path) {
  return Wide(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

class SubmissionE2e : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peers_.Reset()) << "the test peers do not answer"; }

  // Starts the program in its own folder; the log holds initialLog before the start.
  void Start(const std::string& initialLog = "", const std::wstring& endpoint = kEndpointW) {
    initialLog_ = initialLog;
    endpoint_ = endpoint;
    ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), initialLog));
    program_ = std::make_unique<ProgramDriver>(dir_.path());
    ASSERT_TRUE(program_->ready()) << "window or controls not found";
    program_->SetEndpoint(endpoint);
  }

  // Serves the addresses (UTF-8, as sitemaps hold them) as a sitemap and fetches it into the list.
  void LoadList(const std::string& name, const std::vector<std::string>& rows) {
    ASSERT_TRUE(peers_.PutSitemap(name, e2e::SitemapOf(rows)));
    ASSERT_EQ(program_->FetchSitemap(WideSite(Site("/sitemap/" + name))), static_cast<int>(rows.size()));
  }

  void RunBatch(DWORD timeoutMs = 60000) {
    program_->PressStart();
    ASSERT_TRUE(program_->WaitForAllResults(timeoutMs)) << "the batch did not finish";
  }

  std::wstring Cell(int row, int column) { return program_->Cell(row, column); }

  // What must hold after every run, however it ended.
  void ExpectLogMatchesThePushRecord() {
    const std::string log = testsupport::ReadBytes(dir_.File(L"success.txt"));
    EXPECT_EQ(log, initialLog_ + peers_.Accepted());
    EXPECT_EQ(ReadSettingIn(dir_.path(), "apiurl"), GbkOf(endpoint_));
  }

  void CloseAndCheck() {
    ASSERT_TRUE(program_->Close()) << "the program did not end after its window closed";
    EXPECT_EQ(program_->ExitCode(), 0u);
    ExpectLogMatchesThePushRecord();
  }

  static std::string GbkOf(const std::wstring& w) {
    const int n = ::WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
  }

  e2e::PeersClient peers_;
  testsupport::TempDir dir_{L"e2e"};
  std::unique_ptr<ProgramDriver> program_;
  std::string initialLog_;
  std::wstring endpoint_;
};

TEST_F(SubmissionE2e, MixedListGetsEachItsOwnResult) {
  const std::string logged = Site("/old/3.html");
  ASSERT_NO_FATAL_FAILURE(Start(logged + "\r\n"));
  ASSERT_NO_FATAL_FAILURE(LoadList("mixed", {
                                                Site("/news/1.html"),
                                                Site("/invalid/2.html"),
                                                logged,
                                                U8(u8"http://site.quenlo.test:18201/新闻/页面.html"),
                                                Site("/search.html?q=a+b&page=2"),
                                                "http://SITE.quenlo.test:18201/case.html",
                                                U8(u8"http://site.quenlo.test:18201/朱镕基.html"),
                                            }));
  EXPECT_EQ(Cell(3, 0), L"http://site.quenlo.test:18201/新闻/页面.html");
  EXPECT_EQ(Cell(6, 0), L"http://site.quenlo.test:18201/朱镕基.html");
  ASSERT_NO_FATAL_FAILURE(RunBatch());

  EXPECT_EQ(Cell(0, 1), L"校验通过");
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(1, 1).rfind(L"[{\"message\":\"标签 'html' 的强制性属性 'mip' 缺失\"", 0), 0u) << Cell(1, 1);
  EXPECT_EQ(Cell(1, 2), L"校验不通过");
  EXPECT_EQ(Cell(2, 1), L"");
  EXPECT_EQ(Cell(2, 2), L"重复提交");
  EXPECT_EQ(Cell(3, 1), L"校验通过");
  EXPECT_EQ(Cell(3, 2), L"提交成功");
  EXPECT_EQ(Cell(4, 1), L"校验通过");
  EXPECT_EQ(Cell(4, 2), L"提交成功");
  // Success followed by further members is not the success marker: shown as it came.
  EXPECT_EQ(Cell(5, 1), L"校验通过");
  EXPECT_EQ(Cell(5, 2),
            L"{\"success\":0,\"remain\":999997,\"not_same_site\":[\"http://SITE.quenlo.test:18201/case.html\"]}");
  // A GBK character outside GB 2312 still goes out in UTF-8.
  EXPECT_EQ(Cell(6, 1), L"校验通过");
  EXPECT_EQ(Cell(6, 2), L"提交成功");

  // The address with & and + reached the validator whole, and the Chinese one in UTF-8.
  const std::string record = peers_.Record();
  EXPECT_NE(record.find("\"pageUrl\":\"" + Site("/search.html?q=a+b&page=2") + "\""), std::string::npos);
  EXPECT_EQ(peers_.Accepted(), Site("/news/1.html") + "\r\n" + U8(u8"http://site.quenlo.test:18201/新闻/页面.html") +
                                   "\r\n" + Site("/search.html?q=a+b&page=2") + "\r\n" +
                                   U8(u8"http://site.quenlo.test:18201/朱镕基.html") + "\r\n");
  // Nothing was sent for the logged row.
  EXPECT_EQ(peers_.Counts().validator, 6);
  CloseAndCheck();
}

TEST_F(SubmissionE2e, QuotaRunningOutMidList) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"quota\":2}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(
      LoadList("quota", {Site("/q/1.html"), Site("/q/2.html"), Site("/q/3.html"), Site("/q/4.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(1, 2), L"提交成功");
  EXPECT_EQ(Cell(2, 2), L"今日提交额度干净了");
  EXPECT_EQ(Cell(3, 2), L"今日提交额度干净了");
  EXPECT_EQ(peers_.Counts().accepted, 2);
  CloseAndCheck();
}

TEST_F(SubmissionE2e, WrongTokenShowsTheServiceAnswer) {
  ASSERT_NO_FATAL_FAILURE(
      Start("", L"http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=wrong"));
  ASSERT_NO_FATAL_FAILURE(LoadList("token", {Site("/t/1.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Cell(0, 1), L"校验通过");
  EXPECT_EQ(Cell(0, 2), L"{\"error\":401,\"message\":\"token is not valid\"}");
  EXPECT_EQ(peers_.Counts().accepted, 0);
  CloseAndCheck();
}

// A broken service: the row shows why, and the batch goes on with the next row.
struct FailureCase {
  const char* name;
  const char* config;
  bool validatorFails;    // else the push fails
  const wchar_t* prefix;  // the failure cell starts with it; empty: any text but "[]" or success
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class SubmissionFailures : public SubmissionE2e, public testing::WithParamInterface<FailureCase> {};

TEST_P(SubmissionFailures, RowShowsWhyAndNothingIsLoggedForIt) {
  const FailureCase& c = GetParam();
  ASSERT_TRUE(peers_.Configure(c.config));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("failure", {Site("/broken/1.html"), Site("/fine/2.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch(150000));
  const std::wstring cell = c.validatorFails ? Cell(0, 1) : Cell(0, 2);
  EXPECT_FALSE(cell.empty());
  EXPECT_NE(cell, L"[]");
  EXPECT_NE(cell, L"提交成功");
  EXPECT_EQ(cell.rfind(c.prefix, 0), 0u) << cell;
  if (c.validatorFails) {
    EXPECT_EQ(Cell(0, 2), L"校验不通过");
  } else {
    EXPECT_EQ(Cell(0, 1), L"校验通过");
  }
  CloseAndCheck();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubmissionFailures,
    testing::Values(FailureCase{"ValidatorDown", "{\"validator\":{\"mode\":\"down\"}}", true, L"71"},
                    FailureCase{"ValidatorSlowPastTimeOut",
                                "{\"validator\":{\"delayMs\":33000,\"delayWhen\":\"/broken/\"}}", true, L"712"},
                    FailureCase{"ValidatorGarbage", "{\"validator\":{\"mode\":\"garbage\"}}", true, L"<h1>"},
                    FailureCase{"EndpointDown", "{\"push\":{\"mode\":\"down\"}}", false, L"71"},
                    FailureCase{"EndpointSlowPastTimeOut", "{\"push\":{\"delayMs\":33000,\"delayWhen\":\"/broken/\"}}",
                                false, L"712"},
                    FailureCase{"EndpointGarbage", "{\"push\":{\"mode\":\"garbage\"}}", false, L"<h1>"}));

TEST_F(SubmissionE2e, SlowRowDoesNotHoldBackTheNextOnceItTimesOut) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":33000,\"delayWhen\":\"/slow/\"}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("slow", {Site("/slow/1.html"), Site("/fine/2.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch(120000));
  EXPECT_EQ(Cell(1, 2), L"提交成功");
  CloseAndCheck();
}

TEST_F(SubmissionE2e, SecondPressDuringABatchQueuesEveryRowAgain) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":400}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("twice", {Site("/p/1.html"), Site("/p/2.html"), Site("/p/3.html")}));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  // The window answers while the batch runs: the press did not keep the main thread.
  DWORD_PTR ignored = 0;
  EXPECT_NE(::SendMessageTimeoutW(program_->window(), WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored), 0);
  EXPECT_LT(peers_.Counts().push, 3);
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().accepted == 6; }, 30000));
  ASSERT_TRUE(program_->WaitForAllResults(10000));
  // Press order: the first press's rows, then the second's; the snapshot does not learn of
  // this run's pushes, so each row went out twice.
  const std::string once = Site("/p/1.html") + "\r\n" + Site("/p/2.html") + "\r\n" + Site("/p/3.html") + "\r\n";
  EXPECT_EQ(peers_.Accepted(), once + once);
  CloseAndCheck();
}

TEST_F(SubmissionE2e, EndpointEditedDuringABatchAppliesFromTheNextRow) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":1500,\"delayWhen\":\"/e/0\"}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("edit", {Site("/e/0.html"), Site("/e/1.html"), Site("/e/2.html")}));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  // Row 0 is being pushed with the endpoint it read; the next rows read the new text.
  program_->SetEndpoint(L"http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=changed");
  ASSERT_TRUE(program_->WaitForAllResults(30000));
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(1, 2), L"{\"error\":401,\"message\":\"token is not valid\"}");
  EXPECT_EQ(Cell(2, 2), L"{\"error\":401,\"message\":\"token is not valid\"}");
  EXPECT_EQ(peers_.Accepted(), Site("/e/0.html") + "\r\n");
  // The settings file holds what the box held at the press.
  ASSERT_TRUE(program_->Close());
  EXPECT_EQ(testsupport::ReadBytes(dir_.File(L"success.txt")), peers_.Accepted());
  EXPECT_EQ(ReadSettingIn(dir_.path(), "apiurl"), GbkOf(kEndpointW));
}

TEST_F(SubmissionE2e, PressBeforeAnyImportHandlesTheSampleRowAndStoresTheEndpoint) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(program_->RowCount(), 1);
  program_->PressStart();
  ASSERT_TRUE(program_->WaitForAllResults(30000));
  // The validator reads only the test site, so the sample page fails validation there.
  EXPECT_EQ(Cell(0, 2), L"校验不通过");
  EXPECT_EQ(peers_.Counts().validator, 1);
  EXPECT_EQ(peers_.Counts().push, 0);
  CloseAndCheck();
}

TEST_F(SubmissionE2e, ListReplacedDuringABatch) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":1500,\"delayWhen\":\"/a/0\"}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList(
      "first", {Site("/a/0.html"), Site("/a/1.html"), Site("/a/2.html"), Site("/a/3.html"), Site("/a/4.html")}));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  // Row 0 is being pushed; the list is replaced by a shorter one under it.
  ASSERT_NO_FATAL_FAILURE(LoadList("second", {Site("/b/0.html"), Site("/b/1.html"), Site("/b/2.html")}));
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().validator >= 5; }, 30000));
  ASSERT_TRUE(program_->WaitForAllResults(30000));
  // Later rows are taken by index from the list as it is when their turn comes.
  EXPECT_EQ(peers_.Accepted(), Site("/a/0.html") + "\r\n" + Site("/b/1.html") + "\r\n" + Site("/b/2.html") + "\r\n");
  EXPECT_EQ(program_->RowCount(), 3);
  EXPECT_EQ(Cell(0, 0), WideSite(Site("/b/0.html")));
  EXPECT_EQ(Cell(1, 2), L"提交成功");
  EXPECT_EQ(Cell(2, 2), L"提交成功");
  CloseAndCheck();
}

TEST_F(SubmissionE2e, ClosingTheWindowMidBatchKeepsTheAcceptedPush) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":2500}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(
      LoadList("close", {Site("/c/1.html"), Site("/c/2.html"), Site("/c/3.html"), Site("/c/4.html")}));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  program_->PostClose();
  // The window goes at once; the row being pushed still finishes and is logged.
  EXPECT_TRUE(program_->WaitUntil([&] { return !::IsWindowVisible(program_->window()); }, 5000));
  ASSERT_TRUE(program_->WaitForExit(90000));
  EXPECT_EQ(program_->ExitCode(), 0u);
  EXPECT_EQ(peers_.Accepted(), Site("/c/1.html") + "\r\n");
  // The queued rows were dropped.
  EXPECT_EQ(peers_.Counts().push, 1);
  ExpectLogMatchesThePushRecord();
}

TEST_F(SubmissionE2e, KillingTheProcessMidBatchLeavesOnlyWholeLines) {
  ASSERT_TRUE(peers_.Configure("{\"validator\":{\"delayMs\":20000,\"delayWhen\":\"/k/3\"}}"));
  ASSERT_NO_FATAL_FAILURE(Start(Site("/k/old.html") + "\r\n"));
  ASSERT_NO_FATAL_FAILURE(
      LoadList("kill", {Site("/k/1.html"), Site("/k/2.html"), Site("/k/3.html"), Site("/k/4.html")}));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().validator >= 3; }, 20000));
  program_->Kill();
  EXPECT_EQ(peers_.Accepted(), Site("/k/1.html") + "\r\n" + Site("/k/2.html") + "\r\n");
  ExpectLogMatchesThePushRecord();
}

TEST_F(SubmissionE2e, RetryListOfTheProgramLeavesOutPushedAndLoggedRows) {
  const std::string logged = Site("/old/7.html");
  ASSERT_NO_FATAL_FAILURE(Start(logged + "\r\n"));
  ASSERT_NO_FATAL_FAILURE(LoadList("retry", {Site("/news/7.html"), Site("/invalid/7.html"), logged,
                                             "http://SITE.quenlo.test:18201/case.html"}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  ASSERT_EQ(Cell(0, 2), L"提交成功");
  ASSERT_EQ(Cell(2, 2), L"重复提交");
  const testsupport::ClipboardLock clipboard;
  ASSERT_TRUE(clipboard.held());
  testsupport::PutClipboardMarker();
  ::SendMessageW(program_->window(), WM_COMMAND, MAKEWPARAM(ResultsMenu::kIdCopyUnsuccessful, 0), 0);
  EXPECT_EQ(testsupport::ClipboardText(),
            WideSite(Site("/invalid/7.html")) + L"\r\nhttp://SITE.quenlo.test:18201/case.html\r\n");
  CloseAndCheck();
}

}  // namespace
