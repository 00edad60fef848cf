// The window batch's view over the main window, its timer, and the close.
#include "app/ProgramBatch_win.h"

#include <chrono>
#include <string>

#include "base/Messages.h"
#include "base/Settings.h"
#include "submit/ProgramServices.h"
#include "submit/ThreadCount.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

namespace {

// How often the UI thread puts the results into the list and the progress on the button
// while a batch runs: writes are gathered so that a fast batch does not wake the UI
// thread for every cell.
constexpr UINT kUpdateMs = 100;

// What a row in flight may take at the close beyond its request: writing its line to
// the log and putting it on the disk, after the other program's line if both write at once.
constexpr std::chrono::seconds kLogAppendAllowance{5};

constexpr std::string_view kCaptionStart = "启动";
constexpr std::string_view kCaptionStop = "停止 ";

}  // namespace

ProgramBatch::ProgramBatch(SuccessLog& log, BatchServices& services)
    : log_(log), batch_(*this), engine_(batch_, services, log) {
  batch_.SetRunner(&engine_);
}

bool ProgramBatch::FinishAtClose() {
  batch_.BeginClose();
  // No row needs this thread any more, so the wait need not handle its messages. The
  // stop lets a row in flight finish its request and start no other: it ends within
  // that request's deadline and the moment its log line takes.
  const bool ended = engine_.WaitUntilEnded(kRequestDeadline + kLogAppendAllowance);
  batch_.EndAtClose();
  StopTimer();
  return ended;
}

Text ProgramBatch::EndpointText() { return window_ ? window_->EndpointText() : Text(); }

void ProgramBatch::StoreEndpoint(std::string_view endpoint) { WriteSetting(kKeyApiUrl, endpoint); }

int ProgramBatch::Threads() { return ParseThreadCount(ReadSetting(kKeyThreads)); }

Text ProgramBatch::ReadyLogForPush() { return PushRefusalText(log_.ReopenForPush()); }

void ProgramBatch::ShowRefusal(std::string_view text) { ShowMessage(text, kMessageError); }

UrlList* ProgramBatch::Rows() { return window_ ? &window_->rows() : nullptr; }

void ProgramBatch::ShowRunning(bool running) {
  if (!running) StopTimer();
  if (!window_) return;
  window_->EnableFetchButton(!running);
  if (running) {
    // The timer's id is this object, so the callback finds it without a table.
    if (!timerWindow_ && ::SetTimer(window_->hwnd(), reinterpret_cast<UINT_PTR>(this), kUpdateMs, &OnTimer)) {
      timerWindow_ = window_->hwnd();
    }
    return;
  }
  window_->SetStartCaption(kCaptionStart);
  window_->ShowTaskbarProgress(0, 0);
}

void ProgramBatch::ShowProgress(const BatchProgress& progress) {
  if (!window_) return;
  window_->SetStartCaption(ConcatText(kCaptionStop, std::to_string(progress.done), "/", std::to_string(progress.total)));
  window_->ShowTaskbarProgress(progress.done, progress.total);
}

void ProgramBatch::ShowSummary(std::string_view text, bool failed) {
  ShowMessage(text, failed ? kMessageError : kMessageInformation);
}

bool ProgramBatch::PostToUi(std::function<void()> fn) { return PostToUiThread(std::move(fn)); }

void CALLBACK ProgramBatch::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // Nothing may leave a timer callback, not even a failed allocation.
  try {
    reinterpret_cast<ProgramBatch*>(id)->batch_.Tick();
  } catch (...) {
  }
}

void ProgramBatch::StopTimer() {
  if (timerWindow_) ::KillTimer(timerWindow_, reinterpret_cast<UINT_PTR>(this));
  timerWindow_ = nullptr;
}
