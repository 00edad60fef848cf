// What the start button does, as rules of the window's thread. A press gathers, once,
// everything a batch takes (StartPress: the endpoint, the threads, IndexNow's settings,
// why no push may start, and for each row still to submit its URL and its key in the
// list) and hands it
// here; the rules start the batch on the runner, hand the engine's results back by the
// key each row had (so a result never lands in another row), and show one end per
// batch, through a display of a few calls. Plain C++: tested with a stand-in runner and
// display.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/IndexNowSettingsOf.h"
#include "app/PendingCells.h"
#include "base/PackedTexts.h"
#include "base/Text.h"
#include "submit/BatchEngine.h"
#include "ui/UrlList.h"

// What one press took from the window and the settings.
struct StartPress {
  bool checkOnly = false;
  Text endpoint;   // the endpoint box's text; a check neither reads nor keeps it
  int threads = kDefaultThreads;
  // Why no batch that pushes may start now (the success log is there but could not be
  // opened, or not read whole), shown in a box; empty when one may. A check ignores it.
  Text refusal;
  std::vector<RowKey> keys;  // the rows to submit, in list order...
  PackedTexts urls;          // ...and their URLs
  // IndexNow's settings when it is on (the key is set); a check never takes them.
  std::optional<IndexNowSettings> indexNow;
  // Why IndexNow may not submit now (indexnow.txt is there but could not be opened, or
  // not read whole), shown before the batch, which then pushes without IndexNow.
  Text indexNowRefusal;
};

// The rows a press takes: every row with a URL cell the endpoint has not accepted
// (column 2 neither "提交成功" nor its unlogged form), in list order.
void TakeRowsToSubmit(const UrlList& list, StartPress& press);

// A result for a row, by the key the row had when its batch began.
struct KeyedCell {
  RowKey key;
  int column = 0;
  Text text;
};
// Puts the results into the list; a key of rows replaced since takes none.
void PutResults(UrlList& list, std::span<KeyedCell> cells);

// What the rules show. UI thread.
class BatchDisplay {
 public:
  virtual ~BatchDisplay() = default;
  // A batch began: the fetch button goes off and the results come at every tick until
  // it ends. It ended: the button reads "启动" again, the taskbar is cleared.
  virtual void ShowRunning(bool running) = 0;
  // The caption "停止 done/total" and the taskbar's progress.
  virtual void ShowProgress(const BatchProgress& progress) = 0;
  virtual void ShowResults(std::span<KeyedCell> cells) = 0;
  // Why the press started no batch.
  virtual void ShowRefusal(std::string_view text) = 0;
  // The batch's end; failed: it ended on a refusal of the site or the token.
  virtual void ShowSummary(std::string_view text, bool failed) = 0;
  // After the summary, the hosts whose IndexNow key file kept their rows back, and why;
  // before a batch, why it pushes without IndexNow.
  virtual void ShowWarning(std::string_view text) = 0;
};

class StartRules final : public EngineListener {
 public:
  using Gather = std::function<StartPress()>;
  // Any thread: queues fn for the UI thread and returns at once; false when it cannot
  // (the window and its thread's dispatcher are gone).
  using PostToUi = std::function<bool(std::function<void()>)>;

  StartRules(BatchDisplay& display, PostToUi postToUi) : display_(display), postToUi_(std::move(postToUi)) {}
  StartRules(const StartRules&) = delete;
  StartRules& operator=(const StartRules&) = delete;

  // The engine the batches run on (its listener is this object).
  void SetRunner(EngineControl* runner) { runner_ = runner; }

  // UI thread, the start button. While a batch runs: stops it. Idle: gathers a press
  // and starts a batch that pushes over its rows, unless the press brings a refusal
  // (then only that is shown). True when such a batch started: the caller keeps its
  // endpoint (apiurl).
  bool Press(const Gather& gather);
  // UI thread, "只校验（不推送）": idle, gathers a check and starts a batch over its
  // rows that only validates: nothing goes to the endpoint, nothing to the log, and its
  // end says "校验结束：…". Nothing while a batch runs (Press stops it).
  void PressCheckOnly(const Gather& gather);
  // UI thread, a tick of the display's timer: the results so far, and the progress.
  void Tick();
  // From the press until the UI thread has shown its end.
  [[nodiscard]] bool Running() const { return current_.has_value(); }
  // UI thread, the window closing: stops the batch; later presses start nothing.
  void BeginClose();
  // UI thread, once the rows in flight have finished: their results shown, no summary.
  void EndAtClose();

  // EngineListener, on the engine's threads.
  void OnValidated(BatchId batch, int row) override;
  void OnRowDone(BatchId batch, const RowReport& report) override;
  void OnIndexNowDone(BatchId batch, const IndexNowRowReport& report) override;
  void OnBatchEnded(BatchId batch, const BatchSummary& summary) override;

 private:
  bool Start(StartPress press);
  void TakeEnd();
  void Ended(BatchId batch, const BatchSummary& summary);
  void ShowPendingResults();

  BatchDisplay& display_;
  PostToUi postToUi_;
  EngineControl* runner_ = nullptr;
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
  std::vector<RowKey> keys_;
};
