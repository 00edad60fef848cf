// The window's batch: what the start button does, as a state that belongs to the
// window's thread. A press takes the endpoint box once and, for each row still to push,
// its URL and a key to its place in the list; the engine's reports come back by that
// key, so a result never lands in another row, and an end is shown only by the batch it
// names. Plain C++: the window's side is the BatchView, so the rules are tested with a
// stand-in engine and view.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "app/PendingCells.h"
#include "base/Text.h"
#include "submit/BatchEngine.h"
#include "ui/UrlList.h"

// What the batch needs of the window and the settings. UI thread, but PostToUi.
class BatchView {
 public:
  virtual ~BatchView() = default;
  // The push-endpoint box's text now, and where the press keeps it (apiurl).
  [[nodiscard]] virtual Text EndpointText() = 0;
  virtual void StoreEndpoint(std::string_view endpoint) = 0;
  // How many rows go at once (the threads setting).
  [[nodiscard]] virtual int Threads() = 0;
  // Before a batch that pushes: opens the success log again where the last opening did
  // not give it whole and for writing, then says why no such batch may start now (the
  // log is there but could not be opened, or could not be read whole, so URLs pushed
  // long ago would go again), shown in a box; empty when one may.
  [[nodiscard]] virtual Text ReadyLogForPush() = 0;
  virtual void ShowRefusal(std::string_view text) = 0;
  // The window's rows; null once the window is gone.
  [[nodiscard]] virtual UrlList* Rows() = 0;
  // A batch began: the fetch button goes off, a timer calls Tick until it ends. It
  // ended: the button is back, the caption reads "启动", the taskbar is cleared.
  virtual void ShowRunning(bool running) = 0;
  // The caption "停止 done/total" and the taskbar's progress.
  virtual void ShowProgress(const BatchProgress& progress) = 0;
  // The batch's end; failed: it ended on a refusal of the site or the token.
  virtual void ShowSummary(std::string_view text, bool failed) = 0;
  // Any thread: queues fn for the UI thread and returns at once; false when it cannot
  // (the window and its thread's dispatcher are gone).
  virtual bool PostToUi(std::function<void()> fn) = 0;
};

class WindowBatch final : public BatchListener {
 public:
  explicit WindowBatch(BatchView& view) : view_(view) {}
  WindowBatch(const WindowBatch&) = delete;
  WindowBatch& operator=(const WindowBatch&) = delete;

  // The engine the batches run on (its listener is this object).
  void SetRunner(BatchRunner* runner) { runner_ = runner; }

  // UI thread. Idle: stores the endpoint, then starts a batch over every row whose
  // column 2 does not say the endpoint accepted it (unless the view refuses any push
  // now: then it only says why). While a batch runs: stops it.
  void Press();
  // UI thread, "只校验（不推送）": idle, starts a batch over the same rows that only
  // validates: nothing goes to the endpoint, nothing to the log, the endpoint box is
  // neither read nor kept, and its end says "校验结束：…". Nothing while a batch runs
  // (Press stops it).
  void PressCheckOnly();
  // UI thread, a tick of the view's timer: the results so far into the list, and the
  // progress on the caption.
  void Tick();
  // From the press until the UI thread has shown its end.
  [[nodiscard]] bool Running() const { return current_.has_value(); }
  // UI thread, the window closing: stops the batch; later presses start nothing.
  void BeginClose();
  // UI thread, once the rows in flight have finished: their results into the list
  // while it exists, and no summary.
  void EndAtClose();

  // BatchListener, on the engine's threads.
  void OnValidated(BatchId batch, int row) override;
  void OnRowDone(BatchId batch, const RowReport& report) override;
  void OnBatchEnded(BatchId batch, const BatchSummary& summary) override;

 private:
  void Start(bool checkOnly);
  void TakeEnd();
  void Ended(BatchId batch, const BatchSummary& summary);
  void ApplyResults();

  BatchView& view_;
  BatchRunner* runner_ = nullptr;
  PendingCells pending_;  // any thread
  // The end the engine told, until the UI thread takes it: kept without allocating, so
  // an end is never lost, even when its post could not be made.
  struct End {
    BatchId batch;
    BatchSummary summary;
  };
  std::mutex endMutex_;
  std::optional<End> end_;

  // UI thread only.
  std::optional<BatchId> current_;
  bool currentChecks_ = false;  // the running batch only validates
  bool closing_ = false;
  // Where each row of the running batch's job stands in the list.
  std::vector<RowKey> listRows_;
};
