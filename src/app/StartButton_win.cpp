// The start button's press over the real window, settings and log, its timer, and the close.
#include "app/StartButton_win.h"

#include <chrono>
#include <string>

#include "base/Files.h"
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

// What a row in flight may take at the close beyond its request: writing its lines to
// the log and the ledger and putting them on the disk, after the other program's lines
// if both write at once.
constexpr std::chrono::seconds kLogAppendAllowance{5};

constexpr std::string_view kCaptionStart = "启动";
constexpr std::string_view kCaptionStop = "停止 ";

}  // namespace

StartButton::StartButton(SuccessLog& log, RowRecorder& ledger, SubmitServices& services, SuccessLog& indexNowLog)
    : log_(log),
      indexNowLog_(indexNowLog),
      rules_(*this, &PostToUiThread),
      engine_(rules_, services, log, ledger, indexNowLog) {
  rules_.SetRunner(&engine_);
}

StartButton::~StartButton() { StopTimer(); }

void StartButton::Press() {
  if (!window_) return;
  Text endpoint;
  const bool started = rules_.Press([&] {
    StartPress press = Gather(false);
    endpoint = press.endpoint;
    return press;
  });
  // The press keeps the endpoint of every batch that pushes, for the next start.
  if (started) WriteSetting(kKeyApiUrl, endpoint);
}

void StartButton::PressCheckOnly() {
  if (!window_) return;
  rules_.PressCheckOnly([this] { return Gather(true); });
}

StartPress StartButton::Gather(bool checkOnly) {
  StartPress press;
  press.checkOnly = checkOnly;
  // A check neither sends nor logs anything: it takes no endpoint and no log's word.
  if (!checkOnly) {
    press.endpoint = window_->EndpointText();
    press.refusal = PushRefusalText(log_.ReopenForPush());
  }
  press.threads = ParseThreadCount(ReadSetting(kKeyThreads));
  // IndexNow's settings as they stand at the press; a check submits nothing to it.
  if (!checkOnly) {
    press.indexNow = IndexNowSettingsOf(ReadSetting(kKeyIndexNowKey), ReadSetting(kKeyIndexNowKeyLocation),
                                        ReadSetting(kKeyIndexNowUrl));
  }
  // indexnow.txt keeps what IndexNow took, so nothing goes twice: one that could not be
  // read whole turns IndexNow off for the press.
  if (press.indexNow && press.refusal.empty()) {
    const LogOpening& opening = indexNowLogOpened_ ? indexNowLog_.ReopenForPush() : indexNowLog_.Open(RunDirectory());
    indexNowLogOpened_ = true;
    press.indexNowRefusal = IndexNowLogRefusalText(opening);
  }
  // Only what a batch will push needs taking: a refused press takes no rows.
  if (press.refusal.empty()) TakeRowsToSubmit(window_->rows(), press);
  return press;
}

bool StartButton::FinishAtClose() {
  rules_.BeginClose();
  // No row needs this thread any more, so the wait need not handle its messages. The
  // stop lets a row in flight finish its request and start no other: it ends within
  // that request's deadline and the moment its log line takes.
  const bool ended = engine_.WaitUntilEnded(kRequestDeadline + kLogAppendAllowance);
  rules_.EndAtClose();
  StopTimer();
  return ended;
}

void StartButton::ShowRunning(bool running) {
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

void StartButton::ShowProgress(const BatchProgress& progress) {
  if (!window_) return;
  window_->SetStartCaption(ConcatText(kCaptionStop, std::to_string(progress.done), "/", std::to_string(progress.total)));
  window_->ShowTaskbarProgress(progress.done, progress.total);
}

void StartButton::ShowResults(std::span<KeyedCell> cells) {
  if (window_) PutResults(window_->rows(), cells);
}

void StartButton::ShowRefusal(std::string_view text) { ShowMessage(text, kMessageError); }

void StartButton::ShowSummary(std::string_view text, bool failed) {
  ShowMessage(text, failed ? kMessageError : kMessageInformation);
}

void StartButton::ShowWarning(std::string_view text) { ShowMessage(text, kMessageWarning); }

void CALLBACK StartButton::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // Nothing may leave a timer callback, not even a failed allocation.
  try {
    reinterpret_cast<StartButton*>(id)->rules_.Tick();
  } catch (...) {
  }
}

void StartButton::StopTimer() {
  if (timerWindow_) ::KillTimer(timerWindow_, reinterpret_cast<UINT_PTR>(this));
  timerWindow_ = nullptr;
}
