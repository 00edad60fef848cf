// The real program against the real peers, driven from outside: a batch of mixed rows,
// services down, slow and broken, files dropped (before and during a batch), and an
// endpoint edited during one. After each, success.txt holds exactly what the push endpoint's own record
// accepted, and mip_push.ini the endpoint.
#include "SubmissionFixture.h"
#include "harness/Clipboard.h"
#include "ui/ResultsMenu_win.h"

namespace {

using namespace e2e;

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
  EXPECT_EQ(Cell(5, 2).rfind(L"{\"success\":0,\"remain\":99999", 0), 0u) << Cell(5, 2);
  EXPECT_NE(Cell(5, 2).find(L"\"not_same_site\":[\"http://SITE.quenlo.test:18201/case.html\"]}"), std::wstring::npos);
  // A GBK character outside GB 2312 still goes out in UTF-8.
  EXPECT_EQ(Cell(6, 1), L"校验通过");
  EXPECT_EQ(Cell(6, 2), L"提交成功");

  // The address with & and + reached the validator whole, and the Chinese one in UTF-8.
  const std::string record = peers_.Record();
  EXPECT_NE(record.find("\"pageUrl\":\"" + Site("/search.html?q=a+b&page=2") + "\""), std::string::npos);
  // The rows run side by side, so the pushes come in any order.
  EXPECT_EQ(Sorted(LinesOf(peers_.Accepted())),
            Sorted({Site("/news/1.html"), U8(u8"http://site.quenlo.test:18201/新闻/页面.html"),
                    Site("/search.html?q=a+b&page=2"), U8(u8"http://site.quenlo.test:18201/朱镕基.html")}));
  // Nothing was sent for the logged row.
  EXPECT_EQ(peers_.Counts().validator, 6);

  // One summary box, with the counts of the seven rows: the rejected push is a failure.
  const std::vector<testsupport::SeenMessageBox> boxes = program_->MessagesSeen();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, L"信息：");
  EXPECT_EQ(boxes.back().text, SummaryOf(4, 1, 1, 1, 0) + TodayOf(4));
  EXPECT_FALSE(boxes.back().hasErrorIcon);
  EXPECT_EQ(program_->Summaries().size(), 1u);
  EXPECT_EQ(program_->StartCaption(), L"启动");
  CloseAndCheck();
}

// Another site's token, or a site the endpoint does not know: the first push refused
// ends the batch, its row showing the answer, the rows not started "未提交", and no
// request goes after the rows in flight; the box says why first.
TEST_F(SubmissionE2e, ARefusedTokenOrSiteEndsTheBatch) {
  const struct {
    const char* name;
    const wchar_t* endpoint;
    const wchar_t* answer;
  } cases[] = {
      {"token", L"http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=wrong",
       L"{\"error\":401,\"message\":\"token is not valid\"}"},
      {"site", L"http://push.quenlo.test:18202/urls?site=http://other.quenlo.test&token=quenlo-token",
       L"{\"error\":401,\"message\":\"site init fail\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(peers_.Reset());
    ASSERT_NO_FATAL_FAILURE(Start("", c.endpoint, "threads=4"));
    std::vector<std::string> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(Site("/t/" + std::string(c.name) + std::to_string(i) + ".html"));
    ASSERT_NO_FATAL_FAILURE(LoadList(std::string("token-") + c.name, rows));
    ASSERT_NO_FATAL_FAILURE(RunBatch());
    const int pushes = peers_.Counts().push;
    EXPECT_GE(pushes, 1);
    EXPECT_LE(pushes, 4) << "pushes went on after the refusal";
    int refused = 0, notSent = 0;
    for (int row = 0; row < 40; ++row) {
      const std::wstring cell = Cell(row, 2);
      refused += cell == c.answer;
      notSent += cell == L"未提交";
    }
    EXPECT_EQ(refused, pushes);
    EXPECT_EQ(refused + notSent, 40);
    EXPECT_EQ(peers_.Counts().accepted, 0);
    EXPECT_EQ(LastSummary(), std::wstring(L"接口拒绝了本站点或 token，已停止：") + c.answer + L"\r\n" +
                                 SummaryOf(0, 0, 0, refused, notSent) + TodayOf(0));
    CloseAndCheck();
  }
}

// A broken service: the row shows why, and the batch goes on with the next row. A
// validator that did not check the page gives "校验失败", not a verdict.
struct FailureCase {
  const char* name;
  const char* config;
  bool validatorFails;    // else the push fails
  const wchar_t* prefix;  // the failure cell starts with it
  // It waits out a request time-out: it works in a lane of its own, beside the others.
  bool waitsOutATimeOut = false;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class SubmissionFailures : public SubmissionE2e, public testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    if (GetParam().waitsOutATimeOut) peers_ = PeersClient(LaneOfThisTest());
    SubmissionE2e::SetUp();
  }
};

TEST_P(SubmissionFailures, RowShowsWhyAndNothingIsLoggedForIt) {
  const FailureCase& c = GetParam();
  ASSERT_TRUE(peers_.Configure(c.config));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("failure", {peers_.Site("/broken/1.html"), peers_.Site("/fine/2.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch(150000));
  const std::wstring cell = c.validatorFails ? Cell(0, 1) : Cell(0, 2);
  EXPECT_FALSE(cell.empty());
  EXPECT_NE(cell, L"[]");
  EXPECT_NE(cell, L"提交成功");
  EXPECT_EQ(cell.rfind(c.prefix, 0), 0u) << cell;
  if (c.validatorFails) {
    EXPECT_EQ(Cell(0, 2), L"校验失败");
  } else {
    EXPECT_EQ(Cell(0, 1), L"校验通过");
  }
  // Both rows failed, or the second got through where only the first was slow.
  const bool secondThrough = std::string(c.config).find("delayWhen") != std::string::npos;
  EXPECT_EQ(LastSummary(),
            secondThrough ? SummaryOf(1, 0, 0, 1, 0) + TodayOf(1) : SummaryOf(0, 0, 0, 2, 0) + TodayOf(0));
  CloseAndCheck();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubmissionFailures,
    testing::Values(FailureCase{"ValidatorDown", "{\"validator\":{\"mode\":\"down\"}}", true, L"71"},
                    FailureCase{"ValidatorGarbage", "{\"validator\":{\"mode\":\"garbage\"}}", true, L"<h1>"},
                    FailureCase{"ValidatorServerError", "{\"validator\":{\"mode\":\"error\"}}", true,
                                L"{\"status\":500"},
                    FailureCase{"EndpointDown", "{\"push\":{\"mode\":\"down\"}}", false, L"71"},
                    FailureCase{"EndpointGarbage", "{\"push\":{\"mode\":\"garbage\"}}", false, L"<h1>"}));

INSTANTIATE_TEST_SUITE_P(
    TimeOuts, SubmissionFailures,
    testing::Values(FailureCase{"ValidatorSlowPastTimeOut",
                                "{\"validator\":{\"delayMs\":33000,\"delayWhen\":\"/broken/\"}}", true, L"712", true},
                    FailureCase{"EndpointSlowPastTimeOut", "{\"push\":{\"delayMs\":33000,\"delayWhen\":\"/broken/\"}}",
                                false, L"712", true}));

// The cases that wait out a request time-out, each in a lane of its own.
class SubmissionTimeOuts : public SubmissionE2e {
 protected:
  SubmissionTimeOuts() : SubmissionE2e(LaneOfThisTest()) {}
};

TEST_F(SubmissionTimeOuts, SlowRowDoesNotHoldBackTheOthers) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":33000,\"delayWhen\":\"/slow/\"}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("slow", {peers_.Site("/slow/1.html"), peers_.Site("/fine/2.html")}));
  program_->PressStart();
  // The second row is pushed on another worker while the first waits for its answer.
  ASSERT_TRUE(program_->WaitUntil([&] { return Cell(1, 2) == L"提交成功"; }, 20000));
  EXPECT_EQ(Cell(0, 2), L"");
  ASSERT_TRUE(program_->WaitForBatchEnd(120000));
  EXPECT_EQ(Cell(0, 2).rfind(L"712", 0), 0u) << Cell(0, 2);
  CloseAndCheck();
}

TEST_F(SubmissionE2e, EndpointEditedDuringABatchChangesNothingOfIt) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":1500,\"delayWhen\":\"/e/0\"}}"));
  // One worker: the rows after the first start only after the edit.
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1));
  ASSERT_NO_FATAL_FAILURE(LoadList("edit", {Site("/e/0.html"), Site("/e/1.html"), Site("/e/2.html")}));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  // Another site's endpoint pasted into the box: the batch keeps the one of its press.
  program_->SetEndpoint(L"http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=changed");
  ASSERT_TRUE(program_->WaitForBatchEnd(30000));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(row, 2), L"提交成功") << row;
  EXPECT_EQ(LinesOf(peers_.Accepted()), (std::vector<std::string>{Site("/e/0.html"), Site("/e/1.html"), Site("/e/2.html")}));
  EXPECT_EQ(peers_.Record().find("token=changed"), std::string::npos);
  // The settings file holds what the box held at the press.
  ASSERT_TRUE(program_->Close());
  EXPECT_EQ(Log(), peers_.Accepted());
  EXPECT_EQ(ReadSettingIn(dir_.path(), "apiurl"), GbkOf(kEndpointW));
}

TEST_F(SubmissionE2e, PressBeforeAnyImportHandlesTheSampleRowAndStoresTheEndpoint) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(program_->RowCount(), 1);
  ASSERT_NO_FATAL_FAILURE(RunBatch(30000));
  // The validator reads only the test site, so the sample page fails validation there.
  EXPECT_EQ(Cell(0, 2), L"校验不通过");
  EXPECT_EQ(peers_.Counts().validator, 1);
  EXPECT_EQ(peers_.Counts().push, 0);
  EXPECT_EQ(LastSummary(), SummaryOf(0, 0, 1, 0, 0) + TodayOf(0));
  CloseAndCheck();
}

TEST_F(SubmissionE2e, ADroppedFileFillsTheListAlsoFromAFolderNamedOutsideGbk) {
  ASSERT_NO_FATAL_FAILURE(Start());
  testsupport::TempDir folder(L"한국어 \U00020000");
  const std::wstring file = folder.File(L"网址.txt");
  ASSERT_TRUE(testsupport::WriteBytes(file, Site("/drop/0.html") + "\r\n" + Site("/drop/1.html") + "\r\n"));
  ASSERT_TRUE(program_->DropFiles({file}));
  // The list view takes a replaced list's count from a message the drop posts: a moment
  // after the drop, as the paste's cases wait for it too.
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->RowCount() == 2; }, 10000)) << program_->RowCount();
  EXPECT_EQ(Cell(0, 0), WideOfUtf8(Site("/drop/0.html")));
  EXPECT_EQ(Cell(1, 0), WideOfUtf8(Site("/drop/1.html")));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 0, 0, 0) + TodayOf(2));
  CloseAndCheck();
}

TEST_F(SubmissionE2e, TheListStandsStillWhileABatchRuns) {
  // Row 0's push takes four seconds: the drop below comes while it is in flight.
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":4000,\"delayWhen\":\"/a/0\"}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1));
  const std::vector<std::string> first = {Site("/a/0.html"), Site("/a/1.html"), Site("/a/2.html"), Site("/a/3.html"),
                                          Site("/a/4.html")};
  ASSERT_NO_FATAL_FAILURE(LoadList("first", first));
  ASSERT_TRUE(program_->FetchEnabled());
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  // The fetch button is off, and a file dropped now is refused with one box.
  EXPECT_FALSE(program_->FetchEnabled());
  testsupport::TempDir folder(L"拖放");
  const std::wstring file = folder.File(L"second.txt");
  ASSERT_TRUE(testsupport::WriteBytes(file, Site("/b/0.html") + "\r\n" + Site("/b/1.html") + "\r\n"));
  const std::size_t boxesBefore = program_->MessagesSeen().size();
  ASSERT_TRUE(program_->DropFiles({file}));
  std::vector<testsupport::SeenMessageBox> boxes = program_->MessagesSeen();
  ASSERT_EQ(boxes.size(), boxesBefore + 1);
  EXPECT_EQ(boxes.back().caption, L"信息：");
  EXPECT_EQ(boxes.back().text, L"正在提交，请先停止后再导入新的网址列表");
  EXPECT_FALSE(boxes.back().hasErrorIcon);
  ASSERT_TRUE(program_->WaitForBatchEnd(30000));
  EXPECT_TRUE(program_->WaitUntil([&] { return program_->FetchEnabled(); }, 5000));
  // The batch ended over its own rows, with its own summary; nothing of the file came in.
  ASSERT_EQ(program_->RowCount(), 5);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(Cell(row, 0), WideOfUtf8(first[static_cast<std::size_t>(row)])) << row;
    EXPECT_EQ(Cell(row, 2), L"提交成功") << row;
  }
  EXPECT_EQ(LastSummary(), SummaryOf(5, 0, 0, 0, 0) + TodayOf(5));
  EXPECT_EQ(Sorted(LinesOf(peers_.Accepted())), Sorted(first));
  boxes = program_->MessagesSeen();
  EXPECT_EQ(boxes.size(), boxesBefore + 2);  // the refusal and the summary
  CloseAndCheck();
}

TEST_F(SubmissionE2e, NoBatchStartsWhileAFetchRuns) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(peers_.PutSitemap("slow", SitemapOf({Site("/slow/0.html"), Site("/slow/1.html")})));
  ASSERT_TRUE(program_->StartEnabled());
  const std::size_t boxesBefore = program_->MessagesSeen().size();
  program_->SetSitemapAddress(WideOfUtf8(Site("/sitemap/slow?delayMs=3000")));
  program_->PressFetch();
  // The fetch will replace the list, so the start button is off until it has; the fetch
  // button is its cancel meanwhile.
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->FetchCaption() == L"取消 0/1"; }, 10000));
  EXPECT_FALSE(program_->StartEnabled());
  EXPECT_TRUE(program_->FetchEnabled());
  EXPECT_TRUE(program_->WaitUntil([&] { return program_->MessagesSeen().size() == boxesBefore + 1; }, 30000));
  EXPECT_EQ(program_->MessagesSeen().back().text, L"成功匹配:2条");
  EXPECT_TRUE(program_->WaitUntil(
      [&] { return program_->StartEnabled() && program_->FetchCaption() == L"获取数据"; }, 5000));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 0, 0, 0) + TodayOf(2));
  CloseAndCheck();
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
            WideOfUtf8(Site("/invalid/7.html")) + L"\r\nhttp://SITE.quenlo.test:18201/case.html\r\n");
  CloseAndCheck();
}

}  // namespace
