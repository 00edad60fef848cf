// The engine's threads: a pool of workers over the batch's shared state, each with its
// own kept HTTP session, and the one lock that keeps the listener's calls in order.
#include "submit/BatchEngine.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/WinHandles_win.h"
#include "http/Encoding.h"
#include "http/HttpSession.h"
#include "submit/BatchCore.h"
#include "submit/ThreadCount.h"
#include "submit/UrlClaims.h"

struct BatchEngine::Impl {
  Impl(BatchSource& s, BatchListener& l, AcceptedLog& a, std::string_view v)
      : source(s), listener(l), log(a), validatorUrl(v) {}

  BatchSource& source;
  BatchListener& listener;
  AcceptedLog& log;
  const Text validatorUrl;

  BatchCore core;
  UrlClaims claims;  // lives across batches: this run's accepted URLs
  // The listener hears of one thing at a time, in the order the batch's state changed:
  // a row's count and its report, an early end and its dropped rows, the batch's end.
  std::mutex reportMutex;
  std::atomic<bool> running{false};
  // The workers of the last batch; taken by Start and WaitUntilEnded.
  std::mutex threadsMutex;
  std::vector<UniqueHandleW32> threads;

  void Work();
  void ReportValidated(int row);
  void FinishRow(const RowReport& report);
  // Reports the rows an early end dropped; ends the batch when nothing was in flight.
  void ReportDropped(const BatchCore::Dropped& dropped, RowOutcome outcome);
  void EndBatch();  // reportMutex held
  void Stop();
  void EndForQuota();

  class WorkerPorts;
  static DWORD WINAPI WorkerMain(void* parameter);
};

namespace {

// The services answer in a few hundred bytes (a validator's list of errors in a few
// kilobytes). An answer past this is none of theirs: it is not read on, so neither the
// memory nor a cell of the list fills up with it, and the row shows the read failure.
constexpr int kAnswerLimitBytes = 1 << 20;

}  // namespace

// A worker's ports: its own HTTP session, the shared log, and the batch's quota state.
class BatchEngine::Impl::WorkerPorts final : public SubmissionPorts {
 public:
  explicit WorkerPorts(Impl& engine) : engine_(engine) {}

  Text Post(std::string_view url, std::string_view body, Text& statusText) override {
    // Only the status text is asked for beyond the body: it says why a request failed.
    http::HttpOptions options;
    options.maxBodyBytes = kAnswerLimitBytes;
    const Text answer = session_.Request(url, http::kMethodPost, body, options);
    statusText = options.statusText;
    return answer;
  }
  Text ToUtf8(std::string_view text) override {
    return BytesToText(http::ConvertCharset(TextToBytes(text), "GB2312", "UTF-8"));
  }
  Text FromUtf8(std::string_view bytes) override { return http::Utf8ToAnsi(TextToBytes(bytes)); }
  bool IsLogged(std::string_view url) override { return engine_.log.IsLogged(url); }
  bool AppendToLog(std::string_view url) override { return engine_.log.Append(url); }
  LogHold HoldInLog(std::string_view url) override { return engine_.log.Hold(url); }
  void ReleaseInLog(std::string_view url) override { engine_.log.Release(url); }
  void OnValidated(int row) override { engine_.ReportValidated(row); }
  bool QuotaReached() override { return engine_.core.QuotaReached(); }
  void OnQuotaAnswer() override { engine_.EndForQuota(); }

 private:
  Impl& engine_;
  http::HttpSession session_;  // kept for the batch: its connections stay open between rows
};

DWORD WINAPI BatchEngine::Impl::WorkerMain(void* parameter) {
  // Nothing may unwind into the thread's start.
  try {
    static_cast<Impl*>(parameter)->Work();
  } catch (...) {
  }
  return 0;
}

void BatchEngine::Impl::Work() {
  WorkerPorts ports(*this);
  while (const std::optional<int> row = core.Take()) {
    RowReport report;
    try {
      report = SubmitRow(*row, source.ReadRow(*row), ports, claims, validatorUrl);
    } catch (...) {
      // Out of memory mid-row: the row counts as failed, so the batch still ends.
      report = RowReport{*row, RowOutcome::kPushRejected, Text(), std::nullopt, Text()};
    }
    FinishRow(report);
  }
}

void BatchEngine::Impl::ReportValidated(int row) {
  std::lock_guard<std::mutex> lock(reportMutex);
  listener.OnValidated(row);
}

void BatchEngine::Impl::FinishRow(const RowReport& report) {
  std::lock_guard<std::mutex> lock(reportMutex);
  const bool last = core.Finish(report.outcome);
  listener.OnRowDone(report);
  if (last) EndBatch();
}

void BatchEngine::Impl::ReportDropped(const BatchCore::Dropped& dropped, RowOutcome outcome) {
  for (const int row : dropped.rows) listener.OnRowDone(UnstartedRow(row, outcome));
  if (dropped.last) EndBatch();
}

void BatchEngine::Impl::EndBatch() {
  running = false;
  listener.OnBatchEnded(core.Summary());
}

void BatchEngine::Impl::Stop() {
  std::lock_guard<std::mutex> lock(reportMutex);
  ReportDropped(core.Stop(), RowOutcome::kNotSent);
}

void BatchEngine::Impl::EndForQuota() {
  std::lock_guard<std::mutex> lock(reportMutex);
  ReportDropped(core.EndForQuota(), RowOutcome::kQuotaUsedUp);
}

BatchEngine::BatchEngine(BatchSource& source, BatchListener& listener, AcceptedLog& log,
                         std::string_view validatorUrl)
    : impl_(std::make_unique<Impl>(source, listener, log, validatorUrl)) {}

BatchEngine::~BatchEngine() {
  Stop();
  WaitUntilEnded(std::chrono::milliseconds::max());
}

bool BatchEngine::Start(std::vector<int> rows, int threads) {
  Impl& e = *impl_;
  std::lock_guard<std::mutex> threadsLock(e.threadsMutex);
  if (e.running) return false;
  // The last batch's workers have seen its end and are leaving; they are gone before
  // the new batch's rows are queued.
  for (UniqueHandleW32& thread : e.threads) ::WaitForSingleObject(thread.get(), INFINITE);
  e.threads.clear();

  const int count = static_cast<int>(std::min<std::size_t>(
      static_cast<std::size_t>(std::clamp(threads, kMinThreads, kMaxThreads)), rows.size()));
  const bool empty = rows.empty();
  {
    std::lock_guard<std::mutex> lock(e.reportMutex);
    e.core.Begin(std::move(rows));
    e.running = true;
    if (empty) {
      e.EndBatch();
      return true;
    }
  }
  for (int i = 0; i < count; ++i) {
    UniqueHandleW32 thread(::CreateThread(nullptr, 0, &Impl::WorkerMain, &e, 0, nullptr));
    if (thread) e.threads.push_back(std::move(thread));
  }
  if (!e.threads.empty()) return true;
  // No worker could be made: the batch never was.
  std::lock_guard<std::mutex> lock(e.reportMutex);
  e.core.Begin({});
  e.running = false;
  return false;
}

void BatchEngine::Stop() { impl_->Stop(); }

bool BatchEngine::Running() const { return impl_->running; }

BatchProgress BatchEngine::Progress() const { return impl_->core.Progress(); }

bool BatchEngine::WaitUntilEnded(std::chrono::milliseconds timeout) {
  Impl& e = *impl_;
  std::lock_guard<std::mutex> threadsLock(e.threadsMutex);
  std::vector<HANDLE> handles;
  for (const UniqueHandleW32& thread : e.threads) handles.push_back(thread.get());
  const DWORD ms = timeout.count() >= static_cast<long long>(INFINITE)
                       ? INFINITE
                       : static_cast<DWORD>(std::max<long long>(0, timeout.count()));
  if (!handles.empty() &&
      ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, ms) == WAIT_TIMEOUT) {
    return false;
  }
  e.threads.clear();
  return !e.running;
}
