// The start button's batch: the list as the engine's row source, the list's cells and
// the button's caption as its listener, and the timer that shows both while it runs.
#include "app/StartButton.h"

#include <windows.h>

#include <memory>

#include "app/AppState.h"
#include "base/Files.h"
#include "base/Settings.h"
#include "submit/BatchEngine.h"
#include "submit/PendingCells.h"
#include "submit/ThreadCount.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"
#include "ui/UrlList.h"

namespace {

// How often the UI thread puts the results into the list and the progress on the button
// while a batch runs: writes are batched so that a fast batch does not wake the UI
// thread for every cell.
constexpr UINT kUpdateMs = 100;
// How long the close waits for the rows in flight at most: their two requests with
// their time-outs, and some room. Past that the log is closed all the same.
constexpr DWORD kFinishLimitMs = 150000;

constexpr std::string_view kCaptionStart = "启动";
constexpr std::string_view kCaptionStop = "停止 ";

PendingCells& Pending() {
  static auto* pending = new PendingCells;
  return *pending;
}

void ApplyCellWrites() {
  std::vector<CellWrite> writes = Pending().Take();
  if (writes.empty()) return;
  std::vector<UrlList::CellText> cells;
  cells.reserve(writes.size());
  for (CellWrite& write : writes) cells.push_back({write.row, write.column, std::move(write.text)});
  UrlList::SetCells(cells);
}

// The rows come from the list, each read when its turn comes.
class ListSource final : public BatchSource {
 public:
  RowInput ReadRow(int row) override {
    // Neither read visits the UI thread, which would otherwise be woken for every row.
    return {UrlList::GetCell(row, kColumnUrl), MainWindow::ReadEndpointFromAnyThread()};
  }
};

void OnBatchEndedOnUiThread(const BatchSummary& summary);

// Results go to the list through the pending writes, applied by the UI thread's timer.
class ListListener final : public BatchListener {
 public:
  void OnValidated(int row) override { Pending().Add(row, kColumnValidation, kTextValid); }
  void OnRowDone(const RowReport& report) override {
    if (report.validation) Pending().Add(report.row, kColumnValidation, *report.validation);
    Pending().Add(report.row, kColumnReturned, report.returned);
  }
  void OnBatchEnded(const BatchSummary& summary) override {
    // Never waits for the UI thread: it may be the one stopping the batch.
    (void)PostToUiThread([summary] { OnBatchEndedOnUiThread(summary); });
  }
};

BatchEngine& Engine() {
  // Never destroyed: its workers may still be leaving while the process ends.
  static auto* source = new ListSource;
  static auto* listener = new ListListener;
  static auto* engine = new BatchEngine(*source, *listener, App().successLog);
  return *engine;
}

UINT_PTR g_timer = 0;   // UI thread only, as the two below
bool g_closing = false;

void ShowProgress() {
  MainWindow* window = MainWindow::Current();
  if (!window) return;
  const BatchProgress progress = Engine().Progress();
  window->SetStartCaption(
      ConcatText(kCaptionStop, std::to_string(progress.done), "/", std::to_string(progress.total)));
  window->ShowTaskbarProgress(progress.done, progress.total);
}

void StopTimer() {
  if (g_timer) ::KillTimer(nullptr, g_timer);
  g_timer = 0;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  // Nothing may leave a timer callback, not even a failed allocation.
  try {
    ApplyCellWrites();
    if (Engine().Running()) ShowProgress();
  } catch (...) {
  }
}

void OnBatchEndedOnUiThread(const BatchSummary& summary) {
  ApplyCellWrites();
  StopTimer();
  if (MainWindow* window = MainWindow::Current()) {
    window->SetStartCaption(kCaptionStart);
    window->ShowTaskbarProgress(0, 0);
  }
  if (!g_closing) ShowMessage(SummaryText(summary), kMessageInformation);
}

// Every row but those already pushed: a second press retries, it does not repeat.
std::vector<int> RowsToSubmit() {
  std::vector<int> rows;
  const int count = UrlList::RowCount();
  rows.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int row = 0; row < count; ++row) {
    if (UrlList::GetCell(row, kColumnReturned) != kTextPushed) rows.push_back(row);
  }
  return rows;
}

}  // namespace

void OnStartButton() {
  if (g_closing) return;
  BatchEngine& engine = Engine();
  if (engine.Running()) {
    engine.Stop();
    return;
  }
  MainWindow* window = MainWindow::Current();
  WriteSetting(kKeyApiUrl, window ? window->EndpointText() : Text());
  // Results of the last batch still pending belong in the list before its cells are read.
  ApplyCellWrites();
  const int threads = ParseThreadCount(ReadSetting(kKeyThreads));
  if (!engine.Start(RowsToSubmit(), threads)) return;
  if (engine.Running()) {
    ShowProgress();
    if (!g_timer) g_timer = ::SetTimer(nullptr, 0, kUpdateMs, &OnTimer);
  }
}

void FinishBatchAtClose() {
  g_closing = true;
  BatchEngine& engine = Engine();
  engine.Stop();
  const DWORD start = ::GetTickCount();
  // The rows in flight ask this thread for their cells and the endpoint box, so the
  // wait keeps handling messages; it wakes at once for them.
  while (!engine.WaitUntilEnded(std::chrono::milliseconds(0))) {
    if (::GetTickCount() - start > kFinishLimitMs) break;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    ProcessPendingMessages();
  }
  // The finished rows' results, while the list still exists.
  ApplyCellWrites();
  StopTimer();
}
