// The real program against the peers: the quota left that accepted pushes tell, shown at
// the end of the summary, and the push that leaves none ending the batch; the check from
// the list's menu, which pushes nothing, leaves success.txt as it was to the byte, says
// "校验通过，未推送" and "校验结束：…", and stops like a batch.
#include "SubmissionFixture.h"
#include "base/Encoding.h"
#include "ui/ResultsMenu_win.h"

namespace {

using namespace e2e;

std::wstring CheckSummaryOf(int valid, int repeated, int invalid, int failed, int notSent) {
  return L"校验结束：校验通过 " + std::to_wstring(valid) + L" 条，重复提交 " + std::to_wstring(repeated) +
         L" 条，校验不通过 " + std::to_wstring(invalid) + L" 条，失败 " + std::to_wstring(failed) + L" 条，未提交 " +
         std::to_wstring(notSent) + L" 条";
}

class CheckAndQuota : public SubmissionE2e {
 protected:
  // Chooses "只校验（不推送）" and waits for the check's summary box.
  void RunCheck() {
    const std::size_t before = program_->Summaries().size();
    program_->ChooseMenuItem(ResultsMenu::kIdCheckOnly);
    ASSERT_TRUE(program_->WaitUntil([&] { return program_->Summaries().size() > before; }, 60000))
        << "the check did not end";
    ASSERT_TRUE(program_->WaitUntil([&] { return program_->StartCaption() == L"启动"; }, 5000));
  }
};

TEST_F(CheckAndQuota, TheQuotaLeftEndsTheSummary) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"sendRemain\":true,\"quota\":1000}}"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("remain", {Site("/r/1.html"), Site("/invalid/r2.html"), Site("/r/3.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 1, 0, 0) + L"，今日剩余额度 998 条" + TodayOf(2));
  // A service that does not tell it: the summary names no quota left.
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"sendRemain\":false}}"));
  ASSERT_NO_FATAL_FAILURE(LoadList("no-remain", {Site("/r/4.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(1, 0, 0, 0, 0) + TodayOf(3));
  CloseAndCheck();
}

// The push that takes the last of the quota ends the batch: it reads "提交成功", the
// rows not started the quota's words, and no page is validated or pushed after it (the
// summary comes once every row has ended, so nothing can follow it).
TEST_F(CheckAndQuota, APushThatLeavesNoneEndsTheBatch) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"sendRemain\":true,\"quota\":2}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1));
  std::vector<std::string> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(Site("/last/" + std::to_string(i) + ".html"));
  ASSERT_NO_FATAL_FAILURE(LoadList("leaves-none", rows));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(1, 2), L"提交成功");
  for (int row = 2; row < 5; ++row) {
    EXPECT_EQ(Cell(row, 1), L"") << row;
    EXPECT_EQ(Cell(row, 2), L"今日提交额度干净了") << row;
  }
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 0, 0, 3) + L"，今日剩余额度 0 条" + TodayOf(2));
  EXPECT_EQ(peers_.Counts().push, 2);
  EXPECT_EQ(peers_.Counts().validator, 2);
  CloseAndCheck();
}

// A check over the same rows a press would take: nothing goes to the endpoint, the log
// stays as it was to the byte, the endpoint is not stored; the rows found valid can be
// pushed by the start button afterwards.
TEST_F(CheckAndQuota, ACheckFromTheMenuPushesNothing) {
  const std::string log = Site("/old/1.html") + "\r\n" + Site("/old/2.html") + "\r\n";
  ASSERT_NO_FATAL_FAILURE(Start(log));
  ASSERT_NO_FATAL_FAILURE(
      LoadList("check", {Site("/k/1.html"), Site("/invalid/k2.html"), Site("/old/1.html"), Site("/k/3.html")}));
  ASSERT_NO_FATAL_FAILURE(RunCheck());
  EXPECT_EQ(LastSummary(), CheckSummaryOf(2, 1, 1, 0, 0) + TodayOf(0));
  EXPECT_EQ(Cell(0, 1), L"校验通过");
  EXPECT_EQ(Cell(0, 2), L"校验通过，未推送");
  EXPECT_EQ(Cell(1, 2), L"校验不通过");
  EXPECT_EQ(Cell(2, 2), L"重复提交");
  EXPECT_EQ(Cell(3, 2), L"校验通过，未推送");
  EXPECT_EQ(peers_.Counts().push, 0);
  EXPECT_EQ(peers_.Counts().validator, 3);
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(ReadSettingIn(dir_.path(), "apiurl"), "");

  // The start button then pushes the rows the check found valid.
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(2, 1, 1, 0, 0) + TodayOf(2));
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(3, 2), L"提交成功");
  CloseAndCheck();
}

// The start button shows a check's progress and stops it: the row in flight finishes
// its validation, the rest read "未提交", and no page is validated after the stop.
TEST_F(CheckAndQuota, ACheckStopsLikeABatch) {
  ASSERT_TRUE(peers_.Configure("{\"validator\":{\"delayMs\":3000,\"delayWhen\":\"/s/0\"}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1));
  ASSERT_NO_FATAL_FAILURE(LoadList("check-stop", {Site("/s/0.html"), Site("/s/1.html"), Site("/s/2.html")}));
  const std::size_t before = program_->Summaries().size();
  program_->ChooseMenuItem(ResultsMenu::kIdCheckOnly);
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->StartCaption() == L"停止 0/3"; }, 20000))
      << testsupport::Utf8(GbkFromUtf16(program_->StartCaption()));
  EXPECT_FALSE(program_->FetchEnabled());
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().validator == 1; }, 20000));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->Summaries().size() > before; }, 30000));
  EXPECT_EQ(LastSummary(), CheckSummaryOf(1, 0, 0, 0, 2) + TodayOf(0));
  EXPECT_EQ(Cell(0, 2), L"校验通过，未推送");
  EXPECT_EQ(Cell(1, 2), L"未提交");
  EXPECT_EQ(Cell(2, 2), L"未提交");
  EXPECT_EQ(peers_.Counts().validator, 1);
  EXPECT_EQ(peers_.Counts().push, 0);
  EXPECT_TRUE(program_->WaitUntil([&] { return program_->StartCaption() == L"启动" && program_->FetchEnabled(); }, 5000));
  EXPECT_EQ(Log(), "");
  ASSERT_TRUE(program_->Close());
  EXPECT_EQ(program_->ExitCode(), 0u);
}

}  // namespace
