// The program's submission queue, its row handler and the wait at window close.
#include "submit/Submissions.h"

#include <windows.h>

#include <chrono>
#include <mutex>

#include "app/AppState.h"
#include "submit/ProgramPorts.h"
#include "submit/SubmissionQueue.h"
#include "submit/SubmissionWorker.h"

namespace {

// How long the close waits for the row in progress at most: its two requests with
// their time-outs, and some room. Past that the log is closed all the same.
constexpr DWORD kFinishLimitMs = 150000;

SubmissionQueue& Queue() {
  // Never destroyed: its thread may still wait for rows while the process ends.
  static auto* queue = new SubmissionQueue(&SubmissionWorker);
  return *queue;
}

}  // namespace

void SubmissionWorker(int rowIndex) {
  std::lock_guard<SubmissionLock> lock(App().submissionLock);
  SubmitRow(rowIndex, ProgramPorts());
}

void QueueRows(int rowCount) { (void)Queue().Append(rowCount); }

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
}
