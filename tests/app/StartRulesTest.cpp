// The start button's rules over a stand-in engine and window: what a press takes (with
// IndexNow's settings or without), where the results go (never into a row the batch did
// not take, IndexNow's too), one end per batch with the box of IndexNow's key problems
// after it, and a press that comes before the UI thread has shown the last end.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/StartRules.h"

namespace {

class FakeRunner final : public EngineControl {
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

// The window and the settings as a press gathers them, and what the rules show.
class FakeWindow final : public BatchDisplay {
 public:
  // The press's gathering, as the start button does it.
  StartPress Gather(bool checkOnly) {
    StartPress press;
    press.checkOnly = checkOnly;
    if (!checkOnly) {
      press.endpoint = endpoint;
      press.refusal = refusal;
    }
    press.threads = 4;
    press.indexNow = indexNow;
    press.indexNowRefusal = indexNowRefusal;
    if (press.refusal.empty()) TakeRowsToSubmit(rows, press);
    return press;
  }
  void ShowRunning(bool running) override { shown.push_back(running ? "running" : "idle"); }
  void ShowProgress(const BatchProgress& p) override {
    shown.push_back("progress " + std::to_string(p.done) + "/" + std::to_string(p.total));
  }
  void ShowResults(std::span<KeyedCell> cells) override { PutResults(rows, cells); }
  void ShowRefusal(std::string_view text) override { refusals.emplace_back(text); }
  void ShowSummary(std::string_view text, bool failed) override {
    summaries.emplace_back(text);
    failedSummaries += failed;
  }
  void ShowWarning(std::string_view text) override { warnings.emplace_back(text); }
  bool PostToUi(std::function<void()> fn) {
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
  // What the press reads of IndexNow's settings (the start button reads none for a
  // check; these rules must drop them all the same).
  std::optional<IndexNowSettings> indexNow;
  Text indexNowRefusal;
  std::vector<Text> refusals;
  std::vector<Text> warnings;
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

// The start rules between the stand-in runner and window. Press and PressCheckOnly
// press as the start button does: the window's gathering, and the endpoint kept for a
// batch that pushes.
class StartRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    rules_.SetRunner(&runner_);
    for (const char* url : {"http://site.test/0", "http://site.test/1", "http://site.test/2"}) {
      view_.rows.InsertRow(-1, url);
    }
  }
  void Press() {
    if (rules_.Press([this] { return view_.Gather(false); })) view_.stored.push_back(view_.endpoint);
  }
  void PressCheckOnly() {
    rules_.PressCheckOnly([this] { return view_.Gather(true); });
  }

  FakeRunner runner_;
  FakeWindow view_;
  StartRules rules_{view_, [this](std::function<void()> fn) { return view_.PostToUi(std::move(fn)); }};
};

TEST_F(StartRulesTest, APressTakesTheEndpointOnceAndEveryRowNotAcceptedYet) {
  view_.rows.InsertRow(-1, "http://site.test/3");
  view_.rows.InsertRow(-1, "http://site.test/4");
  view_.rows.SetCell(1, 2, "提交成功");
  view_.rows.SetCell(2, 2, "校验不通过");
  view_.rows.SetCell(3, 2, "提交成功，但未写入success.txt");  // accepted all the same
  view_.rows.SetCell(4, 2, "重复提交");
  Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  const BatchJob& job = runner_.jobs[0];
  ASSERT_EQ(job.urls.size(), 3u);
  EXPECT_EQ(job.urls[0], "http://site.test/0");
  EXPECT_EQ(job.urls[1], "http://site.test/2");
  EXPECT_EQ(job.urls[2], "http://site.test/4");
  EXPECT_EQ(job.endpoint, "http://push.test/urls?site=a&token=1");
  EXPECT_EQ(job.threads, 4);
  EXPECT_EQ(view_.stored, std::vector<Text>{"http://push.test/urls?site=a&token=1"});
  EXPECT_TRUE(rules_.Running());
  EXPECT_EQ(view_.shown, (std::vector<std::string>{"running", "progress 0/0"}));

  // The box changes meanwhile; the batch's rows keep the endpoint of the press.
  view_.endpoint = "http://push.test/urls?site=other&token=2";
  rules_.OnRowDone(1, Done(1, "提交成功"));
  rules_.Tick();
  EXPECT_EQ(view_.rows.GetCell(2, 2), "提交成功");  // the job's row 1 is the list's row 2
  EXPECT_EQ(view_.rows.GetCell(2, 1), "校验通过");
  EXPECT_EQ(view_.rows.GetCell(0, 2), "");
  EXPECT_EQ(view_.stored.size(), 1u);
}

TEST_F(StartRulesTest, AResultForARowNoLongerInTheListIsDropped) {
  Press();
  rules_.OnValidated(1, 0);
  rules_.OnRowDone(1, Done(1, "提交成功"));
  // The rows are replaced before the UI thread puts the results in.
  view_.rows.Clear();
  for (const char* url : {"http://site.test/b0", "http://site.test/b1", "http://site.test/b2"}) {
    view_.rows.InsertRow(-1, url);
  }
  rules_.Tick();
  rules_.OnBatchEnded(1, Pushed(3));
  view_.RunPosted();
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(view_.rows.GetCell(row, 1), "") << row;
    EXPECT_EQ(view_.rows.GetCell(row, 2), "") << row;
  }
  EXPECT_FALSE(rules_.Running());
}

TEST_F(StartRulesTest, APressBeforeTheLastEndIsShownStartsNoBatch) {
  Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  // The engine has ended; its end waits for the UI thread.
  runner_.running = false;
  rules_.OnBatchEnded(1, Pushed(3));
  Press();  // lands in between: a stop of the batch still shown, nothing more
  EXPECT_EQ(runner_.jobs.size(), 1u);
  EXPECT_EQ(runner_.stops, 1);
  EXPECT_TRUE(rules_.Running());
  view_.RunPosted();
  EXPECT_FALSE(rules_.Running());
  EXPECT_EQ(view_.summaries.size(), 1u);
  EXPECT_EQ(view_.shown.back(), "idle");
  // Now a press starts the next batch, and its caption follows it.
  Press();
  ASSERT_EQ(runner_.jobs.size(), 2u);
  EXPECT_TRUE(rules_.Running());
  EXPECT_EQ(view_.shown.back(), "progress 0/0");
}

TEST_F(StartRulesTest, TheEndOfAnotherBatchChangesNothing) {
  Press();
  runner_.running = false;
  rules_.OnBatchEnded(1, Pushed(3));
  view_.RunPosted();
  Press();  // batch 2
  ASSERT_TRUE(rules_.Running());
  const std::size_t shownBefore = view_.shown.size();
  // A late end of batch 1, and a late result of it.
  rules_.OnRowDone(1, Done(0, "提交成功"));
  rules_.OnBatchEnded(1, Pushed(3));
  view_.RunPosted();
  rules_.Tick();
  EXPECT_TRUE(rules_.Running());
  EXPECT_EQ(view_.summaries.size(), 1u);
  EXPECT_EQ(view_.rows.GetCell(0, 2), "");
  for (std::size_t i = shownBefore; i < view_.shown.size(); ++i) EXPECT_NE(view_.shown[i], "idle");
  // Its own end still ends it.
  rules_.OnBatchEnded(2, Pushed(3));
  view_.RunPosted();
  EXPECT_FALSE(rules_.Running());
  EXPECT_EQ(view_.summaries.size(), 2u);
}

TEST_F(StartRulesTest, AnEndWhosePostFailedIsTakenAtTheNextTick) {
  Press();
  view_.postsWork = false;
  rules_.OnRowDone(1, Done(2, "提交成功"));
  rules_.OnBatchEnded(1, Pushed(1));
  EXPECT_TRUE(rules_.Running());
  rules_.Tick();
  EXPECT_FALSE(rules_.Running());
  EXPECT_EQ(view_.rows.GetCell(2, 2), "提交成功");
  EXPECT_EQ(view_.summaries.size(), 1u);
}

TEST_F(StartRulesTest, ClosingStopsTheBatchShowsNoSummaryAndStartsNothing) {
  Press();
  rules_.BeginClose();
  EXPECT_EQ(runner_.stops, 1);
  rules_.OnRowDone(1, Done(0, "提交成功"));
  rules_.EndAtClose();
  EXPECT_EQ(view_.rows.GetCell(0, 2), "提交成功");  // the rows in flight still land
  EXPECT_EQ(view_.shown.back(), "idle");
  rules_.OnBatchEnded(1, Pushed(1));
  view_.RunPosted();
  EXPECT_TRUE(view_.summaries.empty());
  runner_.running = false;
  Press();
  EXPECT_EQ(runner_.jobs.size(), 1u);
}

TEST_F(StartRulesTest, NoPushStartsWhileTheViewRefusesOne) {
  view_.refusal = "success.txt 无法完整读取，为避免重复推送，本次不提交。内存不足 (8)";
  Press();
  EXPECT_TRUE(runner_.jobs.empty());
  EXPECT_FALSE(rules_.Running());
  EXPECT_EQ(view_.refusals, std::vector<Text>{view_.refusal});
  EXPECT_TRUE(view_.stored.empty());
  EXPECT_TRUE(view_.shown.empty());
  // Once the view allows it, the next press starts as usual.
  view_.refusal.clear();
  Press();
  EXPECT_EQ(runner_.jobs.size(), 1u);
}

// A check takes the same rows, no endpoint, and goes ahead over a log not read whole
// (it pushes nothing); the start button stops it; its end says "校验结束". The next
// press pushes again, and its end names the quota left.
TEST_F(StartRulesTest, ACheckTakesTheSameRowsAndNoEndpoint) {
  view_.rows.SetCell(1, 2, "提交成功");
  view_.refusal = "success.txt 无法完整读取，为避免重复推送，本次不提交。";
  PressCheckOnly();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  const BatchJob& check = runner_.jobs[0];
  EXPECT_TRUE(check.checkOnly);
  EXPECT_EQ(check.endpoint, "");
  ASSERT_EQ(check.urls.size(), 2u);
  EXPECT_EQ(check.urls[0], "http://site.test/0");
  EXPECT_EQ(check.urls[1], "http://site.test/2");
  EXPECT_TRUE(view_.stored.empty());
  EXPECT_TRUE(view_.refusals.empty());
  EXPECT_TRUE(rules_.Running());

  PressCheckOnly();  // a second one meanwhile starts nothing and stops nothing
  EXPECT_EQ(runner_.jobs.size(), 1u);
  EXPECT_EQ(runner_.stops, 0);
  Press();  // the start button stops it
  EXPECT_EQ(runner_.stops, 1);

  RowReport valid = Done(0, "校验通过，未推送");
  valid.outcome = RowOutcome::kValid;
  rules_.OnRowDone(1, valid);
  RowReport notSent;
  notSent.row = 1;
  notSent.outcome = RowOutcome::kNotSent;
  notSent.returned = "未提交";
  rules_.OnRowDone(1, notSent);
  BatchSummary checked;
  checked.valid = 1;
  checked.notSent = 1;
  checked.total = 2;
  checked.end = BatchEnd::kStopped;
  rules_.OnBatchEnded(1, checked);
  view_.RunPosted();
  EXPECT_EQ(view_.rows.GetCell(0, 1), "校验通过");
  EXPECT_EQ(view_.rows.GetCell(0, 2), "校验通过，未推送");
  EXPECT_EQ(view_.rows.GetCell(2, 2), "未提交");
  EXPECT_EQ(view_.summaries,
            std::vector<Text>{"校验结束：校验通过 1 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 1 条"});
  EXPECT_FALSE(rules_.Running());

  runner_.running = false;
  view_.refusal.clear();
  Press();
  ASSERT_EQ(runner_.jobs.size(), 2u);
  EXPECT_FALSE(runner_.jobs[1].checkOnly);
  EXPECT_EQ(runner_.jobs[1].urls.size(), 2u);  // a checked row is still to push
  BatchSummary pushed = Pushed(2);
  pushed.remain = 7;
  rules_.OnBatchEnded(2, pushed);
  view_.RunPosted();
  ASSERT_EQ(view_.summaries.size(), 2u);
  EXPECT_EQ(view_.summaries[1],
            "批量提交结束：提交成功 2 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条，今日剩余额度 7 条");
}

TEST_F(StartRulesTest, AnEmptyListStillStartsAndEndsABatch) {
  view_.rows.Clear();
  Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  EXPECT_TRUE(runner_.jobs[0].urls.empty());
  rules_.OnBatchEnded(1, BatchSummary{});
  view_.RunPosted();
  EXPECT_EQ(view_.summaries, std::vector<Text>{"批量提交结束：提交成功 0 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条"});
}

// An end on a refused site or token is a failure the box says first.
TEST_F(StartRulesTest, ARefusedSiteOrTokenEndsWithAFailedSummary) {
  Press();
  BatchSummary refused;
  refused.failed = 1;
  refused.notSent = 2;
  refused.total = 3;
  refused.end = BatchEnd::kRefused;
  refused.refusal = Text("{\"error\":401,\"message\":\"token is not valid\"}");
  rules_.OnBatchEnded(1, refused);
  view_.RunPosted();
  ASSERT_EQ(view_.summaries.size(), 1u);
  EXPECT_EQ(view_.summaries[0].rfind("接口拒绝了本站点或 token，已停止：{\"error\":401", 0), 0u) << view_.summaries[0];
  EXPECT_EQ(view_.failedSummaries, 1);
}

IndexNowRowReport IndexNowDone(int row, std::string_view text) {
  IndexNowRowReport report;
  report.row = row;
  report.outcome = IndexNowOutcome::kFailed;
  report.text = Text(text);
  return report;
}

IndexNowSettings SomeIndexNow() { return {"0123456789abcdef", "", "https://api.indexnow.org/indexnow"}; }

// IndexNow's reports go to column 3 of the row each had, by its key; a new press clears
// that column of the rows it takes, and of no other.
TEST_F(StartRulesTest, IndexNowReportsLandInColumnThreeByTheRowsKey) {
  view_.indexNow = SomeIndexNow();
  view_.rows.SetCell(1, 2, "提交成功");
  view_.rows.SetCell(1, 3, "已提交");  // an earlier batch's, not taken again
  Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  ASSERT_EQ(runner_.jobs[0].urls.size(), 2u);
  rules_.OnRowDone(1, Done(0, "提交成功"));
  rules_.OnRowDone(1, Done(1, "提交成功"));
  rules_.OnIndexNowDone(1, IndexNowDone(0, "已提交"));
  rules_.OnIndexNowDone(1, IndexNowDone(1, "密钥文件不符：site.test"));
  rules_.Tick();
  EXPECT_EQ(view_.rows.GetCell(0, 3), "已提交");
  EXPECT_EQ(view_.rows.GetCell(1, 3), "已提交");
  EXPECT_EQ(view_.rows.GetCell(2, 3), "密钥文件不符：site.test");  // the job's row 1
  runner_.running = false;
  rules_.OnBatchEnded(1, Pushed(2));
  view_.RunPosted();

  view_.rows.SetCell(2, 2, "校验不通过");  // taken again by the next press
  Press();
  ASSERT_EQ(runner_.jobs.size(), 2u);
  EXPECT_EQ(view_.rows.GetCell(2, 3), "") << "the press left the last batch's IndexNow state";
  EXPECT_EQ(view_.rows.GetCell(1, 3), "已提交");
  EXPECT_EQ(view_.rows.GetCell(0, 3), "已提交");
}

TEST_F(StartRulesTest, IndexNowReportsForAReplacedListLandNowhere) {
  view_.indexNow = SomeIndexNow();
  Press();
  rules_.OnRowDone(1, Done(0, "提交成功"));
  rules_.OnIndexNowDone(1, IndexNowDone(0, "已提交"));
  view_.rows.Clear();
  for (const char* url : {"http://site.test/b0", "http://site.test/b1"}) view_.rows.InsertRow(-1, url);
  rules_.OnBatchEnded(1, Pushed(1));
  view_.RunPosted();
  for (int row = 0; row < 2; ++row) EXPECT_EQ(view_.rows.GetCell(row, 3), "") << row;
}

// A press with the key set carries IndexNow's settings into its job as they were read;
// a check never does, whatever it was handed.
TEST_F(StartRulesTest, APressCarriesIndexNowsSettingsAndACheckNone) {
  view_.indexNow = IndexNowSettingsOf("  0123456789abcdef ", "", "");
  ASSERT_TRUE(view_.indexNow);
  Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  ASSERT_TRUE(runner_.jobs[0].indexNow);
  EXPECT_EQ(runner_.jobs[0].indexNow->key, "0123456789abcdef");
  EXPECT_EQ(runner_.jobs[0].indexNow->keyLocation, "");
  EXPECT_EQ(runner_.jobs[0].indexNow->url, "https://api.indexnow.org/indexnow");
  runner_.running = false;
  rules_.OnBatchEnded(1, Pushed(3));
  view_.RunPosted();

  PressCheckOnly();
  ASSERT_EQ(runner_.jobs.size(), 2u);
  EXPECT_TRUE(runner_.jobs[1].checkOnly);
  EXPECT_FALSE(runner_.jobs[1].indexNow) << "a check submits to IndexNow";
  runner_.running = false;
  rules_.OnBatchEnded(2, Pushed(3));
  view_.RunPosted();

  view_.indexNow.reset();  // no key: IndexNow is off
  Press();
  ASSERT_EQ(runner_.jobs.size(), 3u);
  EXPECT_FALSE(runner_.jobs[2].indexNow);
}

// The hosts whose key file kept their rows back come in one box after the summary; a
// batch without any shows none.
TEST_F(StartRulesTest, KeyProblemsFollowTheSummaryInOneBox) {
  view_.indexNow = SomeIndexNow();
  Press();
  runner_.running = false;
  BatchSummary summary = Pushed(3);
  summary.indexNowFailed = 3;
  summary.indexNowKeyProblems = {{"site.test", "密钥文件的内容与密钥不符"}, {"other.test:8080", "HTTP 404"}};
  rules_.OnBatchEnded(1, summary);
  view_.RunPosted();
  ASSERT_EQ(view_.summaries.size(), 1u);
  ASSERT_EQ(view_.warnings.size(), 1u);
  EXPECT_NE(view_.warnings[0].find("site.test"), std::string::npos) << view_.warnings[0];
  EXPECT_NE(view_.warnings[0].find("密钥文件的内容与密钥不符"), std::string::npos) << view_.warnings[0];
  EXPECT_NE(view_.warnings[0].find("other.test:8080"), std::string::npos) << view_.warnings[0];
  EXPECT_NE(view_.warnings[0].find("HTTP 404"), std::string::npos) << view_.warnings[0];

  Press();
  runner_.running = false;
  rules_.OnBatchEnded(2, Pushed(3));
  view_.RunPosted();
  EXPECT_EQ(view_.summaries.size(), 2u);
  EXPECT_EQ(view_.warnings.size(), 1u);
}

// indexnow.txt there but not read whole: the press says why and pushes without IndexNow.
TEST_F(StartRulesTest, AnIndexNowLogNotReadWholeTurnsIndexNowOffForThePress) {
  view_.indexNow = SomeIndexNow();
  view_.indexNowRefusal = "indexnow.txt 无法完整读取，为避免重复提交，本次不提交 IndexNow。";
  Press();
  ASSERT_EQ(runner_.jobs.size(), 1u);
  EXPECT_FALSE(runner_.jobs[0].indexNow);
  EXPECT_EQ(runner_.jobs[0].urls.size(), 3u);
  EXPECT_EQ(view_.warnings, std::vector<Text>{view_.indexNowRefusal});
  EXPECT_TRUE(rules_.Running());
}

struct SettingsCase {
  const char* name;
  const char* key;
  const char* keyLocation;
  const char* url;
  bool on;
  const char* keptKey;
  const char* keptLocation;
  const char* keptUrl;
};

class IndexNowSettingsOfTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(IndexNowSettingsOfTest, OnWhenTheKeyIsSet) {
  const SettingsCase& c = GetParam();
  const std::optional<IndexNowSettings> settings = IndexNowSettingsOf(c.key, c.keyLocation, c.url);
  ASSERT_EQ(settings.has_value(), c.on);
  if (!settings) return;
  EXPECT_EQ(settings->key, c.keptKey);
  EXPECT_EQ(settings->keyLocation, c.keptLocation);
  EXPECT_EQ(settings->url, c.keptUrl);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IndexNowSettingsOfTest,
    testing::Values(
        SettingsCase{"NoKey", "", "https://a.test/k.txt", "https://b.test/in", false, "", "", ""},
        SettingsCase{"BlankKey", "   ", "", "", false, "", "", ""},
        SettingsCase{"KeyAlone", "abcdefgh", "", "", true, "abcdefgh", "", "https://api.indexnow.org/indexnow"},
        SettingsCase{"Everything", " abcdefgh ", " https://a.test/k.txt ", " https://b.test/in ", true, "abcdefgh",
                     "https://a.test/k.txt", "https://b.test/in"}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

}  // namespace
