// The batch engine: a pool of worker threads that submits a batch's rows in order, each
// worker over its own exchange with the services (the program's keeps its HTTP
// connections alive), with no URL pushed twice in a run, a stop, the quota ending the
// batch, progress and a summary. It knows no window: a batch takes its rows and its
// endpoint when it starts (BatchJob), and outcomes go out through EngineListener keyed by
// the batch and the row's place in the job, so the window and the console program drive
// the same engine. Plain C++: the threads are the standard library's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/PackedTexts.h"
#include "base/Text.h"
#include "submit/LogPort.h"
#include "submit/BatchReport.h"
#include "submit/IndexNowReport.h"
#include "submit/IndexNowStep.h"
#include "submit/RowRecorder.h"
#include "submit/SubmitRow.h"
#include "submit/ThreadCount.h"

// Names one batch of one engine; never 0, and never used again by that engine.
using BatchId = std::uint64_t;

// Everything a batch works on, taken when it starts: nothing of it is read from
// anywhere else while it runs.
struct BatchJob {
  PackedTexts urls;  // the rows' URLs (GBK), in the order they start
  Text endpoint;     // the push endpoint for every row
  bool checkOnly = false;  // validate only: nothing is pushed or logged
  int threads = kDefaultThreads;  // kept within 1 to 16, and no more than the rows
  // IndexNow for the rows that pass, at the batch's end; none: off (a check never
  // submits).
  std::optional<IndexNowSettings> indexNow;
};

// What the engine tells of its batches. The calls never overlap and come in the order
// the batch's state changed, on worker threads or on the thread that calls Start or
// Stop; no lock of the engine is held during them. They should return quickly; they
// may call Stop and Progress, and must not call Start or wait for the batch. A call
// that throws loses that one report; the batch goes on and still ends once.
class EngineListener {
 public:
  virtual ~EngineListener() = default;
  // The validator passed the row; its push follows (column 1 can say so now).
  virtual void OnValidated(BatchId batch, int row) {
    (void)batch;
    (void)row;
  }
  // Once per row of the job, started or not; report.row is the row's place in the job.
  virtual void OnRowDone(BatchId batch, const RowReport& report) = 0;
  // With IndexNow on: once per row that IndexNow took up (it passed the validator in
  // this batch or was logged before), after the row's OnRowDone and before OnBatchEnded.
  virtual void OnIndexNowDone(BatchId batch, const IndexNowRowReport& report) {
    (void)batch;
    (void)report;
  }
  // Once per batch, after its last OnRowDone (and OnIndexNowDone).
  virtual void OnBatchEnded(BatchId batch, const BatchSummary& summary) = 0;
};

// One exchange of a worker with the services: used by that worker's thread alone.
class RowExchange {
 public:
  virtual ~RowExchange() = default;
  // A POST of body to url (SubmissionPorts::Post).
  [[nodiscard]] virtual Text Post(std::string_view url, std::string_view body, Text& statusText) = 0;
};

// What the engine needs of the world besides the log. Called on worker threads.
class SubmitServices {
 public:
  virtual ~SubmitServices() = default;
  [[nodiscard]] virtual std::unique_ptr<RowExchange> NewExchange() = 0;
  // GBK to UTF-8 (empty when the text is no GBK) and back (SubmissionPorts::ToUtf8 and
  // FromUtf8).
  [[nodiscard]] virtual Text ToUtf8(std::string_view text) = 0;
  [[nodiscard]] virtual Text FromUtf8(std::string_view bytes) = 0;
  // The network's part of a batch's IndexNow step, for the thread that ends the batch;
  // none: the services offer no IndexNow, and a batch runs without it.
  [[nodiscard]] virtual std::unique_ptr<IndexNowExchange> NewIndexNowExchange() { return nullptr; }
};

// How a batch is run, for whoever drives one (the window's batch is tested over a
// stand-in of it).
class EngineControl {
 public:
  virtual ~EngineControl() = default;
  // Starts a batch and returns at once; its name, or none (nothing reported) while a
  // batch runs or when no worker thread could be made. A job without rows ends at once
  // (OnBatchEnded on this thread).
  [[nodiscard]] virtual std::optional<BatchId> Start(BatchJob job) = 0;
  // Any thread, also inside a listener call: rows not started yet are reported kNotSent
  // and never sent; a row waiting for its URL gives up; a row in the middle of a request
  // finishes that request and starts no other. Nothing when no batch runs.
  virtual void Stop() = 0;
  [[nodiscard]] virtual BatchProgress Progress() const = 0;
  // True once the batch has ended and its workers are gone; waits at most timeout.
  virtual bool WaitUntilEnded(std::chrono::milliseconds timeout) = 0;
};

class BatchEngine final : public EngineControl {
 public:
  // One engine for the whole run of the program: the URLs accepted in earlier batches
  // of this run count as logged in later ones. The ports must outlive it.
  BatchEngine(EngineListener& listener, SubmitServices& services, LogPort& log,
              std::string_view validatorUrl = kValidatorUrl);
  // The same with a record of the rows (the push ledger): each started row is handed to
  // it as it ends, before its report goes out, and each summary carries its count of
  // the day and whether it missed a row.
  BatchEngine(EngineListener& listener, SubmitServices& services, LogPort& log, RowRecorder& recorder,
              std::string_view validatorUrl = kValidatorUrl);
  // The same with the IndexNow log (indexnow.txt): a job with indexNow set submits its
  // passed rows at its end (RunIndexNow), on a thread of the batch's own that ends once
  // it has, before OnBatchEnded; each outcome goes to the record too. Without it, a
  // job's indexNow is left unused.
  BatchEngine(EngineListener& listener, SubmitServices& services, LogPort& log, RowRecorder& recorder,
              LogPort& indexNowLog, std::string_view validatorUrl = kValidatorUrl);
  // Stops a running batch and waits for its rows in flight.
  ~BatchEngine() override;
  BatchEngine(const BatchEngine&) = delete;
  BatchEngine& operator=(const BatchEngine&) = delete;

  [[nodiscard]] std::optional<BatchId> Start(BatchJob job) override;
  void Stop() override;
  [[nodiscard]] bool Running() const;
  [[nodiscard]] BatchProgress Progress() const override;
  bool WaitUntilEnded(std::chrono::milliseconds timeout) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
