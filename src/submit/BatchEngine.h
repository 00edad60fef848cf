// The batch engine: a pool of worker threads that submits rows in list order, each
// worker over its own kept-alive HTTP session, with no URL pushed twice in a run, a
// stop, the quota ending the batch, progress and a summary. It knows no window: rows
// come in through BatchSource and outcomes go out through BatchListener, so the window
// and the console program drive the same engine.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "submit/AcceptedLog.h"
#include "submit/BatchTypes.h"
#include "submit/SubmissionWorker.h"

// Where the rows come from. Called on worker threads, several at once.
class BatchSource {
 public:
  virtual ~BatchSource() = default;
  // The row's URL (GBK) and the push endpoint for it, asked when the row starts.
  [[nodiscard]] virtual RowInput ReadRow(int row) = 0;
};

// What the engine tells of a batch. The calls never overlap (the engine makes them one
// at a time) and come on worker threads, or on the thread that calls Start or Stop.
// They should return quickly and must not call Start, wait for the batch or wait for
// the thread that calls Stop (the engine holds its report lock meanwhile); Stop and
// Progress may be called from them.
class BatchListener {
 public:
  virtual ~BatchListener() = default;
  // The validator passed the row; its push follows (column 1 can say so now).
  virtual void OnValidated(int row) { (void)row; }
  // Once per row the batch was given, started or not.
  virtual void OnRowDone(const RowReport& report) = 0;
  // Once per batch, after its last OnRowDone.
  virtual void OnBatchEnded(const BatchSummary& summary) = 0;
};

class BatchEngine {
 public:
  // One engine for the whole run of the program: the URLs accepted in earlier batches
  // of this run count as logged in later ones. The three ports must outlive it.
  BatchEngine(BatchSource& source, BatchListener& listener, AcceptedLog& log,
              std::string_view validatorUrl = kValidatorUrl);
  // Stops a running batch and waits for its rows in flight.
  ~BatchEngine();
  BatchEngine(const BatchEngine&) = delete;
  BatchEngine& operator=(const BatchEngine&) = delete;

  // Starts a batch over these rows (indexes for BatchSource), started in this order by
  // `threads` workers (kept within 1 to 16, and no more than the rows). Returns at
  // once. An empty list ends at once (OnBatchEnded on this thread). False, with nothing
  // reported, while a batch runs or when no worker thread could be made.
  bool Start(std::vector<int> rows, int threads);
  // Any thread: rows not started yet are reported kNotSent (on this thread) and never
  // sent; rows in flight finish as usual. Nothing when no batch runs.
  void Stop();
  [[nodiscard]] bool Running() const;
  [[nodiscard]] BatchProgress Progress() const;
  // True once the batch has ended and its workers are gone; waits at most timeout.
  // Does not handle window messages: a caller whose BatchSource needs its own thread
  // calls it with 0 in a message loop.
  bool WaitUntilEnded(std::chrono::milliseconds timeout);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
