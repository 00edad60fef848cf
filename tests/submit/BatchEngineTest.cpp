// The batch engine's threads over stand-in services and log: every row reported once
// and one end per batch even when the listener throws, a stop from inside a listener
// call, and no request after the stop, also for rows waiting for their URL; and the
// record of the rows, each started row handed to it before its report goes out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "submit/BatchEngine.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kValidator = "https://validator.test/validator/validate";
constexpr std::string_view kEndpoint = "http://push.test/urls?site=s&token=t";

// Waits on a condition with a generous limit; false when it never came.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The services: the validator passes every page and the endpoint accepts every push.
// A request to a gated URL (validator body or push body) waits until the gate opens.
class Services final : public SubmitServices {
 public:
  struct Request {
    std::string url;
    std::string body;
  };

  std::unique_ptr<RowExchange> NewExchange() override { return std::make_unique<Exchange>(*this); }
  Text ToUtf8(std::string_view text) override { return Text(text); }
  Text FromUtf8(std::string_view bytes) override { return Text(bytes); }

  void Gate(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    gated_.insert(body);
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      gated_.clear();
    }
    opened_.notify_all();
  }
  // Requests that reached a gate and wait there.
  [[nodiscard]] int Waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }
  [[nodiscard]] std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  [[nodiscard]] int Pushes() {
    int n = 0;
    for (const Request& r : Requests()) n += r.url == kEndpoint ? 1 : 0;
    return n;
  }

 private:
  class Exchange final : public RowExchange {
   public:
    explicit Exchange(Services& services) : services_(services) {}
    Text Post(std::string_view url, std::string_view body, Text& statusText) override {
      return services_.Answer(url, body, statusText);
    }

   private:
    Services& services_;
  };

  Text Answer(std::string_view url, std::string_view body, Text& statusText) {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back({std::string(url), std::string(body)});
    if (gated_.count(std::string(body)) != 0) {
      ++waiting_;
      opened_.wait(lock, [&] { return gated_.count(std::string(body)) == 0; });
      --waiting_;
    }
    statusText = "200 OK";
    if (url == kValidator) return "[]";
    if (!quota) return "{\"remain\":9,\"success\":1}";
    // A day's quota: each accepted push tells what is left, and one past it is refused.
    if (accepted_ >= *quota) return "{\"error\":400,\"message\":\"over mip quota, current mip remain is 0\"}";
    ++accepted_;
    return "{\"remain\":" + std::to_string(*quota - accepted_) + ",\"success\":1}";
  }

 public:
  std::optional<int> quota;  // set before a batch starts

 private:
  int accepted_ = 0;

  std::mutex mutex_;
  std::condition_variable opened_;
  std::set<std::string> gated_;
  int waiting_ = 0;
  std::vector<Request> requests_;
};

// A log no other program shares, unless a URL is held elsewhere: its hold then waits
// until the stop.
class Log final : public LogPort {
 public:
  bool IsLogged(std::string_view) override { return false; }
  bool Append(std::string_view url) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(url);
    return true;
  }
  LogHold Hold(std::string_view url, const std::atomic<bool>& stop) override {
    if (heldElsewhere_.count(std::string(url)) == 0) return LogHold::kHeld;
    ++holdsWaiting_;
    while (!stop) std::this_thread::sleep_for(1ms);
    return LogHold::kCancelled;
  }
  void HoldElsewhere(const std::string& url) { heldElsewhere_.insert(url); }
  [[nodiscard]] int HoldsWaiting() const { return holdsWaiting_; }

 private:
  std::mutex mutex_;
  std::vector<Text> lines_;
  std::set<std::string> heldElsewhere_;  // set before the batch starts
  std::atomic<int> holdsWaiting_{0};
};

// Records what the engine tells; can throw for chosen rows, or act inside a call.
class Listener final : public EngineListener {
 public:
  void OnRowDone(BatchId batch, const RowReport& report) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back({batch, report});
    }
    if (onRow) onRow(report);
    if (throwFor.count(report.row) != 0) throw std::runtime_error("listener failed");
  }
  void OnBatchEnded(BatchId batch, const BatchSummary& summary) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ends_.push_back({batch, summary});
  }

  struct Done {
    BatchId batch;
    RowReport report;
  };
  struct End {
    BatchId batch;
    BatchSummary summary;
  };
  [[nodiscard]] std::vector<Done> Reports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }
  [[nodiscard]] std::vector<End> Ends() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ends_;
  }
  // The rows of a batch reported so far, each with its returned text.
  [[nodiscard]] std::map<int, Text> RowsOf(BatchId batch) {
    std::map<int, Text> rows;
    for (const Done& d : Reports()) {
      if (d.batch == batch) rows[d.report.row] = d.report.returned;
    }
    return rows;
  }

  std::set<int> throwFor;
  std::function<void(const RowReport&)> onRow;

 private:
  std::mutex mutex_;
  std::vector<Done> reports_;
  std::vector<End> ends_;
};

BatchJob Job(std::initializer_list<const char*> urls, int threads) {
  BatchJob job;
  for (const char* url : urls) job.urls.Add(url);
  job.endpoint = Text(kEndpoint);
  job.threads = threads;
  return job;
}

BatchJob Pages(int count, int threads) {
  BatchJob job;
  for (int i = 0; i < count; ++i) job.urls.Add("http://site.test/" + std::to_string(i));
  job.endpoint = Text(kEndpoint);
  job.threads = threads;
  return job;
}

// A record that keeps what it is handed, fails for chosen URLs, and counts the day as told.
class Recorder final : public RowRecorder {
 public:
  struct Recorded {
    RowReport report;
    std::string endpoint;
    bool checkOnly;
  };
  bool Record(const RowReport& report, std::string_view endpoint, bool checkOnly) override {
    std::lock_guard<std::mutex> lock(mutex_);
    recorded_.push_back({report, std::string(endpoint), checkOnly});
    return failFor.count(report.url) == 0;
  }
  std::optional<int> AcceptedToday() override {
    ++counts_;
    return today;
  }
  [[nodiscard]] std::vector<Recorded> Recorded_() {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_;
  }
  [[nodiscard]] bool Has(int row) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Recorded& r : recorded_) {
      if (r.report.row == row) return true;
    }
    return false;
  }
  [[nodiscard]] int Counts() const { return counts_; }

  std::set<std::string> failFor;  // set before a batch starts
  std::optional<int> today = 7;

 private:
  std::mutex mutex_;
  std::vector<Recorded> recorded_;
  std::atomic<int> counts_{0};
};

class BatchEngineTest : public testing::Test {
 protected:
  Services services_;
  Log log_;
  Listener listener_;
  BatchEngine engine_{listener_, services_, log_, kValidator};
};

TEST_F(BatchEngineTest, EveryRowIsReportedOnceAndTheBatchEndsOnce) {
  const std::optional<BatchId> id = engine_.Start(Pages(20, 4));
  ASSERT_TRUE(id);
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  const std::map<int, Text> rows = listener_.RowsOf(*id);
  ASSERT_EQ(rows.size(), 20u);
  for (const auto& [row, returned] : rows) EXPECT_EQ(returned, "提交成功") << row;
  EXPECT_EQ(listener_.Reports().size(), 20u);
  ASSERT_EQ(listener_.Ends().size(), 1u);
  EXPECT_EQ(listener_.Ends()[0].batch, *id);
  EXPECT_EQ(listener_.Ends()[0].summary.pushed, 20);
  EXPECT_EQ(services_.Pushes(), 20);
}

// The last accepted answer's quota left is the batch's; the push that leaves none ends
// the batch as the quota answer would: that row pushed, the rows not started read the
// quota's words and nothing further is sent.
TEST_F(BatchEngineTest, TheQuotaLeftIsKeptAndNoneLeftEndsTheBatch) {
  services_.quota = 8;
  const std::optional<BatchId> first = engine_.Start(Pages(5, 1));
  ASSERT_TRUE(first);
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  ASSERT_EQ(listener_.Ends().size(), 1u);
  EXPECT_EQ(listener_.Ends()[0].summary.remain, 3);
  EXPECT_EQ(listener_.Ends()[0].summary.end, BatchEnd::kCompleted);

  BatchJob job = Pages(10, 1);
  job.urls = PackedTexts();
  for (int i = 0; i < 10; ++i) job.urls.Add("http://site.test/second/" + std::to_string(i));
  const std::optional<BatchId> second = engine_.Start(std::move(job));
  ASSERT_TRUE(second);
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  const std::map<int, Text> rows = listener_.RowsOf(*second);
  ASSERT_EQ(rows.size(), 10u);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(rows.at(row), "提交成功") << row;
  for (int row = 3; row < 10; ++row) EXPECT_EQ(rows.at(row), kTextQuotaUsedUp) << row;
  ASSERT_EQ(listener_.Ends().size(), 2u);
  const BatchSummary summary = listener_.Ends()[1].summary;
  EXPECT_EQ(summary.pushed, 3);
  EXPECT_EQ(summary.notSent, 7);
  EXPECT_EQ(summary.remain, 0);
  EXPECT_EQ(summary.end, BatchEnd::kQuota);
  EXPECT_EQ(services_.Pushes(), 8);               // five, then three: none after the last of the quota
  EXPECT_EQ(services_.Requests().size(), 16u);  // and no page validated after it
}

// With several workers the rows in flight when the quota ran out send nothing more.
TEST_F(BatchEngineTest, NoneLeftStopsTheRowsInFlightToo) {
  services_.quota = 5;
  const std::optional<BatchId> id = engine_.Start(Pages(40, 4));
  ASSERT_TRUE(id);
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  const BatchSummary summary = listener_.Ends().at(0).summary;
  EXPECT_EQ(summary.pushed, 5);
  EXPECT_EQ(summary.notSent, 35);
  EXPECT_EQ(summary.remain, 0);
  // A push already on its way when the last was accepted gets the quota answer; no row
  // starts one after that.
  EXPECT_LE(services_.Pushes(), 5 + 3);
}

TEST_F(BatchEngineTest, AListenerThatThrowsCostsOnlyThatReport) {
  // The first, a middle and the last row.
  for (const int failing : {0, 4, 9}) {
    SCOPED_TRACE(testing::Message() << "throws for row " << failing);
    listener_.throwFor = {failing};
    const std::size_t endsBefore = listener_.Ends().size();
    const std::optional<BatchId> id = engine_.Start(Pages(10, 3));
    ASSERT_TRUE(id);
    ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
    EXPECT_EQ(listener_.RowsOf(*id).size(), 10u);  // every row was told, the thrower too
    const std::vector<Listener::End> ends = listener_.Ends();
    ASSERT_EQ(ends.size(), endsBefore + 1);
    EXPECT_EQ(ends.back().batch, *id);
    EXPECT_EQ(ends.back().summary.total, 10);
    EXPECT_FALSE(engine_.Running());
  }
  // And the next press works.
  listener_.throwFor.clear();
  const std::optional<BatchId> next = engine_.Start(Job({"http://site.test/next"}, 1));
  ASSERT_TRUE(next);
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  EXPECT_EQ(listener_.RowsOf(*next).size(), 1u);
}

TEST_F(BatchEngineTest, StopFromInsideAListenerCall) {
  // One worker: row 0's report stops the batch from inside the engine's call.
  listener_.onRow = [this](const RowReport& report) {
    if (report.row == 0) engine_.Stop();
  };
  const std::optional<BatchId> id = engine_.Start(Pages(5, 1));
  ASSERT_TRUE(id);
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  const std::map<int, Text> rows = listener_.RowsOf(*id);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.at(0), "提交成功");
  for (int row = 1; row < 5; ++row) EXPECT_EQ(rows.at(row), "未提交") << row;
  ASSERT_EQ(listener_.Ends().size(), 1u);
  EXPECT_EQ(listener_.Ends()[0].summary.end, BatchEnd::kStopped);
  EXPECT_EQ(listener_.Ends()[0].summary.notSent, 4);
  EXPECT_EQ(services_.Requests().size(), 2u);  // row 0's two
}

TEST_F(BatchEngineTest, ARowInTheMiddleOfARequestFinishesItAndStartsNoOther) {
  services_.Gate("url=http%3A%2F%2Fsite.test%2F0");  // row 0's validation waits
  const std::optional<BatchId> id = engine_.Start(Pages(3, 1));
  ASSERT_TRUE(id);
  ASSERT_TRUE(WaitFor([&] { return services_.Waiting() == 1; }));
  engine_.Stop();
  // The rows not started are told at once, while row 0 still waits for its answer.
  ASSERT_TRUE(WaitFor([&] { return listener_.RowsOf(*id).size() == 2; }));
  services_.Open();
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  const std::vector<Listener::Done> reports = listener_.Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports.back().report.row, 0);
  EXPECT_EQ(reports.back().report.validation, Text("校验通过"));
  EXPECT_EQ(reports.back().report.returned, "未提交");
  EXPECT_EQ(services_.Requests().size(), 1u);  // the validation only: no push after the stop
  EXPECT_EQ(services_.Pushes(), 0);
}

TEST_F(BatchEngineTest, ARowWaitingForItsUrlOnAnotherRowGivesUpAtTheStop) {
  // The row that claims the URL first waits at its push; the other waits for that row.
  services_.Gate("http://site.test/same");
  const std::optional<BatchId> id = engine_.Start(Job({"http://site.test/same", "http://site.test/same"}, 2));
  ASSERT_TRUE(id);
  ASSERT_TRUE(WaitFor([&] { return services_.Waiting() == 1; }));
  engine_.Stop();
  // The waiting row gives up at once: its report comes while the other still waits.
  ASSERT_TRUE(WaitFor([&] { return listener_.RowsOf(*id).size() == 1; }));
  const auto [waiter, waiterText] = *listener_.RowsOf(*id).begin();
  EXPECT_EQ(waiterText, "未提交");
  EXPECT_EQ(services_.Waiting(), 1);
  services_.Open();
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  EXPECT_EQ(listener_.RowsOf(*id).at(1 - waiter), "提交成功");  // its push was already under way
  EXPECT_EQ(services_.Requests().size(), 2u);  // one validation and one push, nothing of the waiter
  ASSERT_EQ(listener_.Ends().size(), 1u);
  EXPECT_EQ(listener_.Ends()[0].summary.notSent, 1);
}

TEST_F(BatchEngineTest, ARowWaitingForAnotherProgramsHoldGivesUpAtTheStop) {
  log_.HoldElsewhere("http://site.test/held");
  const std::optional<BatchId> id = engine_.Start(Job({"http://site.test/held", "http://site.test/later"}, 1));
  ASSERT_TRUE(id);
  ASSERT_TRUE(WaitFor([&] { return log_.HoldsWaiting() == 1; }));
  engine_.Stop();
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  const std::map<int, Text> rows = listener_.RowsOf(*id);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at(0), "未提交");
  EXPECT_EQ(rows.at(1), "未提交");
  EXPECT_TRUE(services_.Requests().empty());
}

TEST_F(BatchEngineTest, AnEmptyJobEndsAtOnceAndEachBatchHasItsOwnName) {
  const std::optional<BatchId> first = engine_.Start(Job({}, 4));
  ASSERT_TRUE(first);
  ASSERT_EQ(listener_.Ends().size(), 1u);  // told on this thread, before Start returned
  EXPECT_EQ(listener_.Ends()[0].batch, *first);
  EXPECT_EQ(listener_.Ends()[0].summary.total, 0);
  const std::optional<BatchId> second = engine_.Start(Pages(1, 1));
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  EXPECT_EQ(listener_.Ends().back().batch, *second);
}

TEST_F(BatchEngineTest, NoSecondBatchWhileOneRuns) {
  services_.Gate("url=http%3A%2F%2Fsite.test%2F0");
  ASSERT_TRUE(engine_.Start(Pages(1, 1)));
  ASSERT_TRUE(WaitFor([&] { return services_.Waiting() == 1; }));
  EXPECT_FALSE(engine_.Start(Pages(1, 1)));
  services_.Open();
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  EXPECT_EQ(listener_.Ends().size(), 1u);
}

// Every started row is handed to the record once, before the listener hears of it; the
// rows a stop drops are not. The summary carries the record's count of the day and
// whether it missed a row, afresh for each batch.
TEST(BatchEngineRecord, EveryStartedRowIsRecordedBeforeItsReportAndTheSummaryTellsTheDay) {
  Services services;
  Log log;
  Listener listener;
  Recorder recorder;
  BatchEngine engine(listener, services, log, recorder, kValidator);
  std::atomic<int> reportedBeforeRecorded{0};
  listener.onRow = [&](const RowReport& report) {
    if (!report.url.empty() && !recorder.Has(report.row)) ++reportedBeforeRecorded;
  };
  recorder.failFor = {"http://site.test/3"};
  const std::optional<BatchId> first = engine.Start(Pages(10, 3));
  ASSERT_TRUE(first);
  ASSERT_TRUE(engine.WaitUntilEnded(std::chrono::milliseconds(30000)));
  EXPECT_EQ(reportedBeforeRecorded, 0);
  const std::vector<Recorder::Recorded> recorded = recorder.Recorded_();
  ASSERT_EQ(recorded.size(), 10u);
  std::set<int> rows;
  for (const Recorder::Recorded& r : recorded) {
    rows.insert(r.report.row);
    EXPECT_EQ(r.endpoint, kEndpoint);
    EXPECT_FALSE(r.checkOnly);
    EXPECT_EQ(r.report.returned, "提交成功");
  }
  EXPECT_EQ(rows.size(), 10u);
  ASSERT_EQ(listener.Ends().size(), 1u);
  EXPECT_EQ(listener.Ends()[0].summary.acceptedToday, 7);
  EXPECT_TRUE(listener.Ends()[0].summary.ledgerMissed);
  EXPECT_EQ(recorder.Counts(), 1);

  // A check, stopped after its first row: the rows it dropped are not recorded, and
  // nothing was missed this time.
  recorder.failFor.clear();
  recorder.today = std::nullopt;
  listener.onRow = [&](const RowReport& report) {
    if (report.row == 0) engine.Stop();
  };
  BatchJob check = Pages(5, 1);
  check.urls = PackedTexts();
  for (int i = 0; i < 5; ++i) check.urls.Add("http://site.test/check/" + std::to_string(i));
  check.checkOnly = true;
  ASSERT_TRUE(engine.Start(std::move(check)));
  ASSERT_TRUE(engine.WaitUntilEnded(std::chrono::milliseconds(30000)));
  const std::vector<Recorder::Recorded> all = recorder.Recorded_();
  ASSERT_EQ(all.size(), 11u);
  EXPECT_TRUE(all.back().checkOnly);
  EXPECT_EQ(all.back().report.returned, kTextValidNotPushed);
  ASSERT_EQ(listener.Ends().size(), 2u);
  EXPECT_EQ(listener.Ends()[1].summary.notSent, 4);
  EXPECT_EQ(listener.Ends()[1].summary.acceptedToday, std::nullopt);
  EXPECT_FALSE(listener.Ends()[1].summary.ledgerMissed);
}

TEST_F(BatchEngineTest, WithoutARecordTheSummaryHasNoCountOfTheDay) {
  ASSERT_TRUE(engine_.Start(Pages(2, 1)));
  ASSERT_TRUE(engine_.WaitUntilEnded(std::chrono::milliseconds(30000)));
  ASSERT_EQ(listener_.Ends().size(), 1u);
  EXPECT_EQ(listener_.Ends()[0].summary.acceptedToday, std::nullopt);
  EXPECT_FALSE(listener_.Ends()[0].summary.ledgerMissed);
}

}  // namespace
