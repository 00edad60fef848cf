// The start button's rules over a stand-in engine and window: what a press takes, where
// the results go (never into a row the batch did not take), one end per batch, and a
// press that comes before the UI thread has shown the last end.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/WindowBatch.h"

namespace {

class FakeRunner final : public BatchRunner {
 public:
  std::optional<BatchId> Start(BatchJob job) override {
    if (running) return std::nullopt;
    jobs.push_back(std::move(job));
    running = true;
    return ++last;
  }
  void Stop() override { ++stops; }
  BatchProgress Progress() const override { return progress; }
  bool WaitUntilEnded(std::chrono::milliseconds) override { return !running; }

  std::vector<BatchJob> jobs;
  int stops = 0;
  bool running = false;
  BatchId last = 0;
  BatchProgress progress;
};

class FakeView final : public BatchView {
 public:
  Text EndpointText() override { return endpoint; }
  void StoreEndpoint(std::string_view e) override { stored.emplace_back(e); }
  int Threads() override { return 4; }
  Text ReadyLogForPush() override { return refusal; }
  void ShowRefusal(std::string_view text) override { refusals.emplace_back(text); }
  UrlList* Rows() override { return &rows; }
  void ShowRunning(bool running) override { shown.push_back(running ? "running" : "idle"); }
  void ShowProgress(const BatchProgress& p) override {
    shown.push_back("progress " + std::to_string(p.done) + "/" + std::to_string(p.total));
  }
  void ShowSummary(std::string_view text, bool failed) override {
    summaries.emplace_back(text);
    failedSummaries += failed;
  }
  bool PostToUi(std::function<void()> fn) override {
    if (!postsWork) return false;
    posted.push_back(std::move(fn));
    return true;
  }
  // The UI thread's turn: every closure posted so far.
  void RunPosted() {
    while (!posted.empty()) {
      auto fn = std::move(posted.front());
      posted.pop_front();
      fn();
    }
  }

  Text endpoint = "http://push.test/urls?site=a&token=1";
  Text refusal;
  std::vector<Text> refusals;
  std::vector<Text> stored;
  UrlList rows;
  std::vector<std::string> shown;
  std::vector<Text> summaries;
  int failedSummaries = 0;
  std::deque<std::function<void()>> posted;
  bool postsWork = true;
};

RowReport Done(int row, std::string_view returned) {
  RowReport report;
  report.row = row;
  report.outcome = RowOutcome::kPushed;
  report.validation = Text("校验通过");
  report.returned = Text(returned);
  return report;
}

BatchSummary Pushed(int n) {
  BatchSummary s;
  s.pushed = n;
  s.total = n;
  return s;
}

class WindowBatchTest : public testing::Test {
 protected:
  void SetUp() override {
    batch_.SetRunner(&runner_);
    for (const char* url : {"http://site.test/0", "http://site.test/1", "http://site.test/2"}) {
      view_.rows.InsertRow(-1, url);
    }
  }

  FakeRunner runner_;
  FakeView view_;
  WindowBatch batch_{view_};
};

TEST_F(WindowBatchTest, APressTakesTheEndpointOnceAndEveryRowNotAcceptedYet) {
  view_.rows.InsertRow(-1, "http://site.test/3");
  view_.rows.InsertRow(-1, "http://site.test/4");
  view_.rows.SetCell(1, 2, "提交成功");
  view_.rows.SetCell(2, 2, "校验不通过");
  view_.rows.SetCell(3, 2, "提交成功，但未写入success.txt");  // accepted all the same
  view_.rows.SetCell(4, 2, "重复提交");
  batch_.Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  const BatchJob& job = runner_.jobs[0];
  ASSERT_EQ(job.urls.size(), 3u);
  EXPECT_EQ(job.urls[0], "http://site.test/0");
  EXPECT_EQ(job.urls[1], "http://site.test/2");
  EXPECT_EQ(job.urls[2], "http://site.test/4");
  EXPECT_EQ(job.endpoint, "http://push.test/urls?site=a&token=1");
  EXPECT_EQ(job.threads, 4);
  EXPECT_EQ(view_.stored, std::vector<Text>{"http://push.test/urls?site=a&token=1"});
  EXPECT_TRUE(batch_.Running());
  EXPECT_EQ(view_.shown, (std::vector<std::string>{"running", "progress 0/0"}));

  // The box changes meanwhile; the batch's rows keep the endpoint of the press.
  view_.endpoint = "http://push.test/urls?site=other&token=2";
  batch_.OnRowDone(1, Done(1, "提交成功"));
  batch_.Tick();
  EXPECT_EQ(view_.rows.GetCell(2, 2), "提交成功");  // the job's row 1 is the list's row 2
  EXPECT_EQ(view_.rows.GetCell(2, 1), "校验通过");
  EXPECT_EQ(view_.rows.GetCell(0, 2), "");
  EXPECT_EQ(view_.stored.size(), 1u);
}

TEST_F(WindowBatchTest, AResultForARowNoLongerInTheListIsDropped) {
  batch_.Press();
  batch_.OnValidated(1, 0);
  batch_.OnRowDone(1, Done(1, "提交成功"));
  // The rows are replaced before the UI thread puts the results in.
  view_.rows.Clear();
  for (const char* url : {"http://site.test/b0", "http://site.test/b1", "http://site.test/b2"}) {
    view_.rows.InsertRow(-1, url);
  }
  batch_.Tick();
  batch_.OnBatchEnded(1, Pushed(3));
  view_.RunPosted();
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(view_.rows.GetCell(row, 1), "") << row;
    EXPECT_EQ(view_.rows.GetCell(row, 2), "") << row;
  }
  EXPECT_FALSE(batch_.Running());
}

TEST_F(WindowBatchTest, APressBeforeTheLastEndIsShownStartsNoBatch) {
  batch_.Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  // The engine has ended; its end waits for the UI thread.
  runner_.running = false;
  batch_.OnBatchEnded(1, Pushed(3));
  batch_.Press();  // lands in between: a stop of the batch still shown, nothing more
  EXPECT_EQ(runner_.jobs.size(), 1u);
  EXPECT_EQ(runner_.stops, 1);
  EXPECT_TRUE(batch_.Running());
  view_.RunPosted();
  EXPECT_FALSE(batch_.Running());
  EXPECT_EQ(view_.summaries.size(), 1u);
  EXPECT_EQ(view_.shown.back(), "idle");
  // Now a press starts the next batch, and its caption follows it.
  batch_.Press();
  ASSERT_EQ(runner_.jobs.size(), 2u);
  EXPECT_TRUE(batch_.Running());
  EXPECT_EQ(view_.shown.back(), "progress 0/0");
}

TEST_F(WindowBatchTest, TheEndOfAnotherBatchChangesNothing) {
  batch_.Press();
  runner_.running = false;
  batch_.OnBatchEnded(1, Pushed(3));
  view_.RunPosted();
  batch_.Press();  // batch 2
  ASSERT_TRUE(batch_.Running());
  const std::size_t shownBefore = view_.shown.size();
  // A late end of batch 1, and a late result of it.
  batch_.OnRowDone(1, Done(0, "提交成功"));
  batch_.OnBatchEnded(1, Pushed(3));
  view_.RunPosted();
  batch_.Tick();
  EXPECT_TRUE(batch_.Running());
  EXPECT_EQ(view_.summaries.size(), 1u);
  EXPECT_EQ(view_.rows.GetCell(0, 2), "");
  for (std::size_t i = shownBefore; i < view_.shown.size(); ++i) EXPECT_NE(view_.shown[i], "idle");
  // Its own end still ends it.
  batch_.OnBatchEnded(2, Pushed(3));
  view_.RunPosted();
  EXPECT_FALSE(batch_.Running());
  EXPECT_EQ(view_.summaries.size(), 2u);
}

TEST_F(WindowBatchTest, AnEndWhosePostFailedIsTakenAtTheNextTick) {
  batch_.Press();
  view_.postsWork = false;
  batch_.OnRowDone(1, Done(2, "提交成功"));
  batch_.OnBatchEnded(1, Pushed(1));
  EXPECT_TRUE(batch_.Running());
  batch_.Tick();
  EXPECT_FALSE(batch_.Running());
  EXPECT_EQ(view_.rows.GetCell(2, 2), "提交成功");
  EXPECT_EQ(view_.summaries.size(), 1u);
}

TEST_F(WindowBatchTest, ClosingStopsTheBatchShowsNoSummaryAndStartsNothing) {
  batch_.Press();
  batch_.BeginClose();
  EXPECT_EQ(runner_.stops, 1);
  batch_.OnRowDone(1, Done(0, "提交成功"));
  batch_.EndAtClose();
  EXPECT_EQ(view_.rows.GetCell(0, 2), "提交成功");  // the rows in flight still land
  EXPECT_EQ(view_.shown.back(), "idle");
  batch_.OnBatchEnded(1, Pushed(1));
  view_.RunPosted();
  EXPECT_TRUE(view_.summaries.empty());
  runner_.running = false;
  batch_.Press();
  EXPECT_EQ(runner_.jobs.size(), 1u);
}

TEST_F(WindowBatchTest, NoPushStartsWhileTheViewRefusesOne) {
  view_.refusal = "success.txt 无法完整读取，为避免重复推送，本次不提交。内存不足 (8)";
  batch_.Press();
  EXPECT_TRUE(runner_.jobs.empty());
  EXPECT_FALSE(batch_.Running());
  EXPECT_EQ(view_.refusals, std::vector<Text>{view_.refusal});
  EXPECT_TRUE(view_.stored.empty());
  EXPECT_TRUE(view_.shown.empty());
  // Once the view allows it, the next press starts as usual.
  view_.refusal.clear();
  batch_.Press();
  EXPECT_EQ(runner_.jobs.size(), 1u);
}

// A check takes the same rows, no endpoint, and goes ahead over a log not read whole
// (it pushes nothing); the start button stops it; its end says "校验结束". The next
// press pushes again, and its end names the quota left.
TEST_F(WindowBatchTest, ACheckTakesTheSameRowsAndNoEndpoint) {
  view_.rows.SetCell(1, 2, "提交成功");
  view_.refusal = "success.txt 无法完整读取，为避免重复推送，本次不提交。";
  batch_.PressCheckOnly();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  const BatchJob& check = runner_.jobs[0];
  EXPECT_TRUE(check.checkOnly);
  EXPECT_EQ(check.endpoint, "");
  ASSERT_EQ(check.urls.size(), 2u);
  EXPECT_EQ(check.urls[0], "http://site.test/0");
  EXPECT_EQ(check.urls[1], "http://site.test/2");
  EXPECT_TRUE(view_.stored.empty());
  EXPECT_TRUE(view_.refusals.empty());
  EXPECT_TRUE(batch_.Running());

  batch_.PressCheckOnly();  // a second one meanwhile starts nothing and stops nothing
  EXPECT_EQ(runner_.jobs.size(), 1u);
  EXPECT_EQ(runner_.stops, 0);
  batch_.Press();  // the start button stops it
  EXPECT_EQ(runner_.stops, 1);

  RowReport valid = Done(0, "校验通过，未推送");
  valid.outcome = RowOutcome::kValid;
  batch_.OnRowDone(1, valid);
  RowReport notSent;
  notSent.row = 1;
  notSent.outcome = RowOutcome::kNotSent;
  notSent.returned = "未提交";
  batch_.OnRowDone(1, notSent);
  BatchSummary checked;
  checked.valid = 1;
  checked.notSent = 1;
  checked.total = 2;
  checked.end = BatchEnd::kStopped;
  batch_.OnBatchEnded(1, checked);
  view_.RunPosted();
  EXPECT_EQ(view_.rows.GetCell(0, 1), "校验通过");
  EXPECT_EQ(view_.rows.GetCell(0, 2), "校验通过，未推送");
  EXPECT_EQ(view_.rows.GetCell(2, 2), "未提交");
  EXPECT_EQ(view_.summaries,
            std::vector<Text>{"校验结束：校验通过 1 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 1 条"});
  EXPECT_FALSE(batch_.Running());

  runner_.running = false;
  view_.refusal.clear();
  batch_.Press();
  ASSERT_EQ(runner_.jobs.size(), 2u);
  EXPECT_FALSE(runner_.jobs[1].checkOnly);
  EXPECT_EQ(runner_.jobs[1].urls.size(), 2u);  // a checked row is still to push
  BatchSummary pushed = Pushed(2);
  pushed.remain = 7;
  batch_.OnBatchEnded(2, pushed);
  view_.RunPosted();
  ASSERT_EQ(view_.summaries.size(), 2u);
  EXPECT_EQ(view_.summaries[1],
            "批量提交结束：提交成功 2 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条，今日剩余额度 7 条");
}

TEST_F(WindowBatchTest, AnEmptyListStillStartsAndEndsABatch) {
  view_.rows.Clear();
  batch_.Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  EXPECT_TRUE(runner_.jobs[0].urls.empty());
  batch_.OnBatchEnded(1, BatchSummary{});
  view_.RunPosted();
  EXPECT_EQ(view_.summaries, std::vector<Text>{"批量提交结束：提交成功 0 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条"});
}

}  // namespace
