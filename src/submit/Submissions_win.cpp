// The program's submission queue, its row handler and the wait at window close.
#include "submit/Submissions.h"

#include <windows.h>

#include <chrono>
#include <mutex>

#include "base/Files.h"
#include "submit/PendingCells.h"
#include "submit/SubmissionQueue.h"
#include "submit/SubmissionWorker.h"
#include "ui/UrlList.h"

namespace {

// How long the close waits for the row in progress at most: its two requests with
// their time-outs, and some room. Past that the log is closed all the same.
constexpr DWORD kFinishLimitMs = 150000;
// How often the UI thread puts the results into the list while a batch runs. Writes are
// batched so that a fast batch does not wake the UI thread for every cell.
constexpr UINT kCellUpdateMs = 100;

SubmissionQueue& Queue() {
  // Never destroyed: its thread may still wait for rows while the process ends.
  static auto* queue = new SubmissionQueue(&SubmissionWorker);
  return *queue;
}

PendingCells& Pending() {
  static auto* pending = new PendingCells;
  return *pending;
}

UINT_PTR g_cellTimer = 0;  // UI thread only

// Set once at start-up, before any row runs.
SubmissionPorts* g_ports = nullptr;
SubmissionLock* g_lock = nullptr;

void StopCellTimer() {
  if (g_cellTimer) ::KillTimer(nullptr, g_cellTimer);
  g_cellTimer = 0;
}

void CALLBACK OnCellTimer(HWND, UINT, UINT_PTR, DWORD) {
  // Asked before the writes are taken: once the queue is idle, every write of its rows
  // is already pending, so the last batch is complete and the timer can stop.
  // Nothing may leave a timer callback, not even a failed allocation.
  try {
    const bool busy = Queue().Busy();
    ApplyCellWrites();
    if (!busy) StopCellTimer();
  } catch (...) {
  }
}

}  // namespace

void QueueCellWrite(int row, int column, std::string_view text) { Pending().Add(row, column, text); }

void ApplyCellWrites() {
  for (const CellWrite& write : Pending().Take()) UrlList::SetCell(write.row, write.column, write.text);
}

void SetUpSubmissions(SubmissionPorts& ports, SubmissionLock& lock) {
  g_ports = &ports;
  g_lock = &lock;
}

void SubmissionWorker(int rowIndex) {
  if (!g_ports || !g_lock) return;
  std::lock_guard<SubmissionLock> lock(*g_lock);
  SubmitRow(rowIndex, *g_ports);
}

void QueueRows(int rowCount) {
  if (!Queue().Append(rowCount) || rowCount <= 0) return;
  if (!g_cellTimer) g_cellTimer = ::SetTimer(nullptr, 0, kCellUpdateMs, &OnCellTimer);
}

void FinishSubmissions() {
  SubmissionQueue& queue = Queue();
  queue.Shutdown();
  const DWORD start = ::GetTickCount();
  // The row in progress asks this thread for its cells and the endpoint box, so the
  // wait keeps handling messages; it wakes at once for them.
  while (!queue.WaitUntilIdle(std::chrono::milliseconds(0))) {
    if (::GetTickCount() - start > kFinishLimitMs) break;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    ProcessPendingMessages();
  }
  // The finished row's results, while the list still exists.
  ApplyCellWrites();
  StopCellTimer();
}
