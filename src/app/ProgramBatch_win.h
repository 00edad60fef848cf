// The start button's batch in the program: the window batch's rules over the real
// window, the batch engine over the real services and the success log, and the timer
// that shows the results while a batch runs. One object, owned by the program's state.
#pragma once

#include <windows.h>

#include "app/WindowBatch.h"
#include "submit/BatchEngine.h"
#include "submit/SuccessLog.h"

class MainWindow;

class ProgramBatch final : public BatchView {
 public:
  ProgramBatch(SuccessLog& log, BatchServices& services);
  ProgramBatch(const ProgramBatch&) = delete;
  ProgramBatch& operator=(const ProgramBatch&) = delete;

  // The window that shows the batches, from its creation to its destruction.
  void Attach(MainWindow* window) { window_ = window; }

  // UI thread: start or stop (WindowBatch::Press).
  void Press() { batch_.Press(); }
  // UI thread: a batch that only validates (WindowBatch::PressCheckOnly).
  void PressCheckOnly() { batch_.PressCheckOnly(); }
  [[nodiscard]] bool Running() const { return batch_.Running(); }
  // UI thread, the window destroying: drops the rows not started and waits until the
  // rows in flight have finished their request and written their log lines (never
  // longer than a request's deadline and a log line's write), then puts their results
  // in the list. Later presses start nothing. False when rows are still out after the
  // wait: the log must then stay open under them.
  [[nodiscard]] bool FinishAtClose();

  // BatchView.
  Text EndpointText() override;
  void StoreEndpoint(std::string_view endpoint) override;
  int Threads() override;
  Text ReadyLogForPush() override;
  void ShowRefusal(std::string_view text) override;
  UrlList* Rows() override;
  void ShowRunning(bool running) override;
  void ShowProgress(const BatchProgress& progress) override;
  void ShowSummary(std::string_view text, bool failed) override;
  bool PostToUi(std::function<void()> fn) override;

 private:
  static void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
  void StopTimer();

  MainWindow* window_ = nullptr;
  SuccessLog& log_;
  WindowBatch batch_;
  BatchEngine engine_;
  HWND timerWindow_ = nullptr;  // the timer's window while it runs
};
