// The engine's threads: a pool of workers over the batch's shared state, each with its
// own exchange, and the queue that hands the listener one report at a time without
// holding any lock while the listener runs.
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
  enum class Kind { kValidated, kRowDone, kEnded };
  Kind kind = Kind::kRowDone;
  BatchId batch = 0;
  int row = -1;
  RowReport rowReport;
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
  Impl(EngineListener& l, SubmitServices& s, LogPort& a, RowRecorder* r, std::string_view v)
      : listener(l), services(s), log(a), recorder(r), validatorUrl(v) {}

  EngineListener& listener;
  SubmitServices& services;
  LogPort& log;
  RowRecorder* const recorder;  // none: no record is kept
  const Text validatorUrl;
  // The record could not take a row of the batch that runs or ran last.
  std::atomic<bool> recordMissed{false};

  UrlClaims claims;  // lives across batches: this run's accepted URLs
  RowQueue core;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};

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
  void RecordRow(const RowReport& report) noexcept;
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
  Queue(std::move(end));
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
    Report report;
    report.batch = batch;
    report.row = done.row;
    report.rowReport = std::move(done);
    Queue(std::move(report));
    if (last) QueueEnd();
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
  if (dropped.last) QueueEnd();
}

void BatchEngine::Impl::Stop() {
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    if (!running) return;
    stop = true;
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
    : impl_(std::make_unique<Impl>(listener, services, log, nullptr, validatorUrl)) {}

BatchEngine::BatchEngine(EngineListener& listener, SubmitServices& services, LogPort& log, RowRecorder& recorder,
                         std::string_view validatorUrl)
    : impl_(std::make_unique<Impl>(listener, services, log, &recorder, validatorUrl)) {}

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
    e.recordMissed = false;
    e.core.Begin(rows);
    e.running = true;
    if (rows == 0) e.QueueEnd();
  }
  if (rows == 0) {
    e.Deliver();
    return id;
  }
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
  if (!e.threads.empty()) return id;
  // No worker could be made: the batch never was.
  std::lock_guard<std::mutex> lock(e.reportMutex);
  e.core.Begin(0);
  e.running = false;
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
