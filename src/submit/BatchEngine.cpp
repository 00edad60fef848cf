// The engine's threads: a pool of workers over the batch's shared state, each with its
// own exchange, the thread that ends a batch with IndexNow on, and the queue that hands
// the listener one report at a time without holding any lock while the listener runs.
#include "submit/BatchEngine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "submit/RowQueue.h"
#include "submit/UrlClaims.h"

namespace {

// One thing to tell the listener.
struct Report {
  enum class Kind { kValidated, kRowDone, kIndexNow, kEnded };
  Kind kind = Kind::kRowDone;
  BatchId batch = 0;
  int row = -1;
  RowReport rowReport;
  IndexNowRowReport indexNowReport;
  BatchSummary summary;
};

// Out of memory mid-row: the row counts as failed, so the batch still ends.
RowReport FailedRow(int row) noexcept {
  RowReport report;
  report.row = row;
  report.outcome = RowOutcome::kPushRejected;
  return report;
}

}  // namespace

struct BatchEngine::Impl {
  Impl(EngineListener& l, SubmitServices& s, LogPort& a, RowRecorder* r, LogPort* i, std::string_view v)
      : listener(l), services(s), log(a), recorder(r), indexNowLog(i), validatorUrl(v) {}

  EngineListener& listener;
  SubmitServices& services;
  LogPort& log;
  RowRecorder* const recorder;  // none: no record is kept
  LogPort* const indexNowLog;   // none: no batch submits to IndexNow
  const Text validatorUrl;
  // The record could not take a row of the batch that runs or ran last.
  std::atomic<bool> recordMissed{false};

  UrlClaims claims;  // lives across batches: this run's accepted URLs
  RowQueue core;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  // When the stop came (the steady clock's count), 0 before it; the IndexNow step's waits
  // end at it.
  std::atomic<std::chrono::steady_clock::rep> stoppedAt{0};
  std::mutex waitMutex;
  std::condition_variable stopped;

  // The batch's IndexNow step (under reportMutex but the result): whether it runs, the
  // reports of the rows it takes up, whether every row has ended (the closing thread
  // then runs it), and its counts for the summary.
  bool indexNowActive = false;
  std::vector<RowReport> indexNowTaken;
  bool rowsEnded = false;
  bool batchAbandoned = false;  // no worker could be made: the closing thread ends unheard
  std::condition_variable rowsEndedChanged;
  IndexNowResult indexNowResult;

  // The batch that runs or ran last; set by Start while no worker runs, then only read.
  BatchId batch = 0;
  BatchJob job;

  // Every state change that tells the listener something is made under this lock with
  // its reports queued in the same step, so the reports keep the order of the changes.
  // One thread at a time delivers them, with the lock left.
  std::mutex reportMutex;
  std::deque<Report> queue;
  bool delivering = false;
  // The end of a batch whose report could not be queued (no memory): told all the same.
  std::optional<Report> lostEnd;

  // The workers of the last batch.
  std::mutex startMutex;
  std::vector<std::thread> threads;
  std::mutex aliveMutex;
  std::condition_variable allGone;
  int alive = 0;

  void Work();
  void CloseBatch();
  IndexNowResult SubmitToIndexNow(const std::vector<RowReport>& taken);
  void RecordRow(const RowReport& report) noexcept;
  void RowsEnded();           // reportMutex held
  void CountToday(BatchSummary& summary) noexcept;
  void Queue(Report report);  // reportMutex held
  void QueueEnd();            // reportMutex held
  void Deliver();
  void ReportValidated(int row);
  void FinishRow(RowReport report);
  void QueueDropped(const RowQueue::Dropped& dropped, RowOutcome outcome);  // reportMutex held
  void Stop();
  void EndForQuota();
  void EndForRefusal(std::string_view answer);
  void WorkerLeft();

  class WorkerPorts;
  class ClosingPorts;
};

// A worker's ports: its own exchange, the shared log, and the batch's quota and stop.
class BatchEngine::Impl::WorkerPorts final : public SubmissionPorts {
 public:
  WorkerPorts(Impl& engine, RowExchange& exchange) : engine_(engine), exchange_(exchange) {}

  Text Post(std::string_view url, std::string_view body, Text& statusText) override {
    return exchange_.Post(url, body, statusText);
  }
  Text ToUtf8(std::string_view text) override { return engine_.services.ToUtf8(text); }
  Text FromUtf8(std::string_view bytes) override { return engine_.services.FromUtf8(bytes); }
  bool IsLogged(std::string_view url) override { return engine_.log.IsLogged(url); }
  bool AppendToLog(std::string_view url) override { return engine_.log.Append(url); }
  LogHold HoldInLog(std::string_view url) override { return engine_.log.Hold(url, engine_.stop); }
  void ReleaseInLog(std::string_view url) noexcept override { engine_.log.Release(url); }
  void OnValidated(int row) override { engine_.ReportValidated(row); }
  bool QuotaReached() override { return engine_.core.QuotaReached(); }
  void OnQuotaAnswer() override { engine_.EndForQuota(); }
  bool SiteRefused() override { return engine_.core.Refused(); }
  void OnSiteRefused(std::string_view answer) override { engine_.EndForRefusal(answer); }
  const std::atomic<bool>& StopSignal() override { return engine_.stop; }

 private:
  Impl& engine_;
  RowExchange& exchange_;
};

void BatchEngine::Impl::Work() {
  std::unique_ptr<RowExchange> exchange;
  try {
    exchange = services.NewExchange();
  } catch (...) {
  }
  std::optional<WorkerPorts> ports;
  if (exchange) ports.emplace(*this, *exchange);
  while (const std::optional<int> row = core.Take()) {
    RowReport report;
    try {
      if (!ports) throw std::bad_alloc();
      const RowInput input{Text(job.urls[static_cast<std::size_t>(*row)]), job.endpoint, job.checkOnly};
      report = SubmitRow(*row, input, *ports, claims, validatorUrl);
    } catch (...) {
      report = FailedRow(*row);
    }
    RecordRow(report);
    FinishRow(std::move(report));
  }
}

// The IndexNow step's ports: the services' exchange on the closing thread, the steady
// clock, and waits that the batch's stop ends.
class BatchEngine::Impl::ClosingPorts final : public IndexNowPorts {
 public:
  ClosingPorts(Impl& engine, IndexNowExchange& exchange) : engine_(engine), exchange_(exchange) {}

  KeyFileGot GetKeyFile(std::string_view address, std::chrono::milliseconds deadline) override {
    return exchange_.GetKeyFile(address, deadline);
  }
  IndexNowPosted PostJson(std::string_view url, std::string_view body, std::chrono::seconds deadline) override {
    return exchange_.PostJson(url, body, deadline);
  }
  Text ToUtf8(std::string_view text) override { return engine_.services.ToUtf8(text); }
  Text FromUtf8(std::string_view text) override { return engine_.services.FromUtf8(text); }
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
  bool WaitFor(std::chrono::milliseconds wait) override {
    std::unique_lock<std::mutex> lock(engine_.waitMutex);
    return !engine_.stopped.wait_for(lock, wait, [this] { return engine_.stop.load(); });
  }
  std::optional<std::chrono::steady_clock::time_point> StoppedAt() override {
    const auto at = engine_.stoppedAt.load();
    if (at == 0) return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(at));
  }

 private:
  Impl& engine_;
  IndexNowExchange& exchange_;
};

// The closing thread of a batch with IndexNow on: once every row has ended, their
// IndexNow step, its reports and the batch's end.
void BatchEngine::Impl::CloseBatch() {
  std::vector<RowReport> taken;
  {
    std::unique_lock<std::mutex> lock(reportMutex);
    rowsEndedChanged.wait(lock, [this] { return rowsEnded; });
    if (batchAbandoned) return;
    taken.swap(indexNowTaken);
  }
  // In the job's order, as the rows were given: the reports (and the console's lines
  // that wait for them) follow it.
  std::sort(taken.begin(), taken.end(), [](const RowReport& a, const RowReport& b) { return a.row < b.row; });
  IndexNowResult result;
  try {
    result = SubmitToIndexNow(taken);
  } catch (...) {
    // No memory for the step: its rows read so, and the batch still ends.
    result = {};
    for (const RowReport& row : taken) {
      result.reports.push_back({row.row, IndexNowOutcome::kFailed, Text(kTextIndexNowNoMemory)});
    }
    result.failed = static_cast<int>(taken.size());
  }
  for (std::size_t i = 0; i < result.reports.size() && i < taken.size() && recorder; ++i) {
    if (result.reports[i].outcome == IndexNowOutcome::kAlreadySubmitted) continue;  // nothing was sent
    try {
      if (!recorder->RecordIndexNow(taken[i], result.reports[i], job.indexNow->url)) recordMissed = true;
    } catch (...) {
      recordMissed = true;
    }
  }
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    for (IndexNowRowReport& done : result.reports) {
      Report report;
      report.kind = Report::Kind::kIndexNow;
      report.batch = batch;
      report.row = done.row;
      report.indexNowReport = std::move(done);
      Queue(std::move(report));
    }
    result.reports.clear();
    indexNowResult = std::move(result);
    QueueEnd();
  }
  Deliver();
}

IndexNowResult BatchEngine::Impl::SubmitToIndexNow(const std::vector<RowReport>& taken) {
  IndexNowResult result;
  std::unique_ptr<IndexNowExchange> exchange = services.NewIndexNowExchange();
  if (!exchange) {
    for (const RowReport& row : taken) {
      result.reports.push_back({row.row, IndexNowOutcome::kFailed, Text(kTextIndexNowUnavailable)});
    }
    result.failed = static_cast<int>(taken.size());
    return result;
  }
  std::vector<IndexNowRow> rows;
  rows.reserve(taken.size());
  for (const RowReport& row : taken) rows.push_back({row.row, row.url});
  ClosingPorts ports(*this, *exchange);
  return RunIndexNow(rows, *job.indexNow, ports, *indexNowLog, stop);
}

void BatchEngine::Impl::RecordRow(const RowReport& report) noexcept {
  if (!recorder) return;
  try {
    if (!recorder->Record(report, job.endpoint, job.checkOnly)) recordMissed = true;
  } catch (...) {
    recordMissed = true;  // no memory for the line
  }
}

void BatchEngine::Impl::CountToday(BatchSummary& summary) noexcept {
  if (!recorder) return;
  try {
    summary.acceptedToday = recorder->AcceptedToday();
  } catch (...) {
    // No count is told rather than a wrong one.
  }
}

void BatchEngine::Impl::Queue(Report report) {
  try {
    queue.push_back(std::move(report));
  } catch (...) {
    // No memory for the report: only an end must never be lost.
    if (report.kind == Report::Kind::kEnded) lostEnd = std::move(report);
  }
}

void BatchEngine::Impl::QueueEnd() {
  running = false;
  Report end;
  end.kind = Report::Kind::kEnded;
  end.batch = batch;
  end.summary = core.Summary();
  // Every started row was recorded before it finished, so this is the whole batch's.
  end.summary.ledgerMissed = recordMissed;
  if (indexNowActive) {
    end.summary.indexNowOn = true;
    end.summary.indexNowSubmitted = indexNowResult.submitted;
    end.summary.indexNowFailed = indexNowResult.failed;
    end.summary.indexNowKeyProblems = std::move(indexNowResult.keyProblems);
  }
  Queue(std::move(end));
}

void BatchEngine::Impl::RowsEnded() {
  if (!indexNowActive) return QueueEnd();
  rowsEnded = true;
  rowsEndedChanged.notify_all();
}

void BatchEngine::Impl::Deliver() {
  std::unique_lock<std::mutex> lock(reportMutex);
  // Another thread is delivering: it takes what was queued here too. So is this thread
  // when Stop is called from inside a listener call: its reports follow that call.
  if (delivering) return;
  delivering = true;
  for (;;) {
    std::optional<Report> next;
    if (!queue.empty()) {
      next.emplace(std::move(queue.front()));
      queue.pop_front();
    } else if (lostEnd) {
      next = std::move(lostEnd);
      lostEnd.reset();
    } else {
      break;
    }
    lock.unlock();
    // Counted with no lock held: the record reads its file.
    if (next->kind == Report::Kind::kEnded) CountToday(next->summary);
    try {
      switch (next->kind) {
        case Report::Kind::kValidated: listener.OnValidated(next->batch, next->row); break;
        case Report::Kind::kRowDone: listener.OnRowDone(next->batch, next->rowReport); break;
        case Report::Kind::kIndexNow: listener.OnIndexNowDone(next->batch, next->indexNowReport); break;
        case Report::Kind::kEnded: listener.OnBatchEnded(next->batch, next->summary); break;
      }
    } catch (...) {
      // The listener's failure costs it this report only.
    }
    next.reset();
    lock.lock();
  }
  delivering = false;
}

void BatchEngine::Impl::ReportValidated(int row) {
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    Report report;
    report.kind = Report::Kind::kValidated;
    report.batch = batch;
    report.row = row;
    Queue(std::move(report));
  }
  Deliver();
}

void BatchEngine::Impl::FinishRow(RowReport done) {
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    const bool last = core.Finish(done.outcome, done.remain);
    if (indexNowActive && TakenUpByIndexNow(done)) {
      try {
        indexNowTaken.push_back(done);
      } catch (...) {
        // No memory to keep it: the row goes without IndexNow.
      }
    }
    Report report;
    report.batch = batch;
    report.row = done.row;
    report.rowReport = std::move(done);
    Queue(std::move(report));
    if (last) RowsEnded();
  }
  Deliver();
}

void BatchEngine::Impl::QueueDropped(const RowQueue::Dropped& dropped, RowOutcome outcome) {
  for (int i = 0; i < dropped.count; ++i) {
    Report report;
    report.batch = batch;
    report.row = dropped.first + i;
    try {
      report.rowReport = UnstartedRow(report.row, outcome);
    } catch (...) {
      continue;  // counted already; only its report is lost
    }
    Queue(std::move(report));
  }
  if (dropped.last) RowsEnded();
}

void BatchEngine::Impl::Stop() {
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    if (!running) return;
    if (!stop) stoppedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    {
      // The IndexNow step's wait sees the stop at once.
      std::lock_guard<std::mutex> waitLock(waitMutex);
      stop = true;
    }
    stopped.notify_all();
    QueueDropped(core.Stop(), RowOutcome::kNotSent);
  }
  // Rows waiting for a URL held by another row look at the stop now.
  claims.WakeWaiters();
  Deliver();
}

void BatchEngine::Impl::EndForQuota() {
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    QueueDropped(core.EndForQuota(), RowOutcome::kQuotaUsedUp);
  }
  Deliver();
}

void BatchEngine::Impl::EndForRefusal(std::string_view answer) {
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    QueueDropped(core.EndForRefusal(answer), RowOutcome::kNotSent);
  }
  Deliver();
}

void BatchEngine::Impl::WorkerLeft() {
  {
    std::lock_guard<std::mutex> lock(aliveMutex);
    --alive;
  }
  allGone.notify_all();
}

BatchEngine::BatchEngine(EngineListener& listener, SubmitServices& services, LogPort& log,
                         std::string_view validatorUrl)
    : impl_(std::make_unique<Impl>(listener, services, log, nullptr, nullptr, validatorUrl)) {}

BatchEngine::BatchEngine(EngineListener& listener, SubmitServices& services, LogPort& log, RowRecorder& recorder,
                         std::string_view validatorUrl)
    : impl_(std::make_unique<Impl>(listener, services, log, &recorder, nullptr, validatorUrl)) {}

BatchEngine::BatchEngine(EngineListener& listener, SubmitServices& services, LogPort& log, RowRecorder& recorder,
                         LogPort& indexNowLog, std::string_view validatorUrl)
    : impl_(std::make_unique<Impl>(listener, services, log, &recorder, &indexNowLog, validatorUrl)) {}

BatchEngine::~BatchEngine() {
  Stop();
  WaitUntilEnded(std::chrono::milliseconds::max());
}

std::optional<BatchId> BatchEngine::Start(BatchJob job) {
  Impl& e = *impl_;
  std::lock_guard<std::mutex> startLock(e.startMutex);
  if (e.running) return std::nullopt;
  // The last batch's workers have seen its end and are leaving; they are gone before
  // the new batch's job replaces theirs.
  for (std::thread& thread : e.threads) thread.join();
  e.threads.clear();

  const int rows = static_cast<int>(job.urls.size());
  const int count = std::min(std::clamp(job.threads, kMinThreads, kMaxThreads), rows);
  BatchId id = 0;
  {
    std::lock_guard<std::mutex> lock(e.reportMutex);
    id = ++e.batch;
    e.job = std::move(job);
    e.stop = false;
    e.stoppedAt = 0;
    e.recordMissed = false;
    // A check submits nothing; without the IndexNow log nothing could be kept from going
    // twice.
    e.indexNowActive = e.job.indexNow.has_value() && !e.job.checkOnly && e.indexNowLog != nullptr && rows > 0;
    e.indexNowTaken.clear();
    e.rowsEnded = false;
    e.batchAbandoned = false;
    e.indexNowResult = {};
    e.core.Begin(rows);
    e.running = true;
    if (rows == 0) e.QueueEnd();
  }
  if (rows == 0) {
    e.Deliver();
    return id;
  }
  if (e.indexNowActive) {
    {
      std::lock_guard<std::mutex> lock(e.aliveMutex);
      ++e.alive;
    }
    try {
      e.threads.emplace_back([&e] {
        try {
          e.CloseBatch();
        } catch (...) {
          // CloseBatch ends the batch whatever happens; nothing may leave a thread.
        }
        e.WorkerLeft();
      });
    } catch (...) {
      e.WorkerLeft();
      // No thread to end the batch with IndexNow: it runs without.
      std::lock_guard<std::mutex> lock(e.reportMutex);
      e.indexNowActive = false;
    }
  }
  const std::size_t closing = e.threads.size();
  for (int i = 0; i < count; ++i) {
    {
      std::lock_guard<std::mutex> lock(e.aliveMutex);
      ++e.alive;
    }
    try {
      e.threads.emplace_back([&e] {
        try {
          e.Work();
        } catch (...) {
          // Work reports every row it takes whatever happens; nothing may leave a thread.
        }
        e.WorkerLeft();
      });
    } catch (...) {
      e.WorkerLeft();  // no thread to be had: the others share the rows
    }
  }
  if (e.threads.size() > closing) return id;
  // No worker could be made: the batch never was, and its closing thread ends unheard.
  {
    std::lock_guard<std::mutex> lock(e.reportMutex);
    e.core.Begin(0);
    e.running = false;
    e.indexNowActive = false;
    e.indexNowTaken.clear();
    e.batchAbandoned = true;
    e.rowsEnded = true;
  }
  e.rowsEndedChanged.notify_all();
  for (std::thread& thread : e.threads) thread.join();
  e.threads.clear();
  return std::nullopt;
}

void BatchEngine::Stop() { impl_->Stop(); }

bool BatchEngine::Running() const { return impl_->running; }

BatchProgress BatchEngine::Progress() const { return impl_->core.Progress(); }

bool BatchEngine::WaitUntilEnded(std::chrono::milliseconds timeout) {
  Impl& e = *impl_;
  {
    std::unique_lock<std::mutex> lock(e.aliveMutex);
    const auto gone = [&e] { return e.alive == 0; };
    if (timeout == std::chrono::milliseconds::max()) {
      e.allGone.wait(lock, gone);
    } else if (!e.allGone.wait_for(lock, timeout, gone)) {
      return false;
    }
  }
  std::lock_guard<std::mutex> startLock(e.startMutex);
  for (std::thread& thread : e.threads) thread.join();
  e.threads.clear();
  return !e.running;
}
