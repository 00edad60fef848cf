// The start button ("启动") and the list menu's "只校验（不推送）": a press gathers from
// the window and the settings, once, what its batch takes (the endpoint, the threads,
// IndexNow's settings, the success log's refusal, the rows still to submit) and hands it
// to the start rules, which run the batch on the engine; a timer shows its results while
// it runs, and one box tells its end (a second one the hosts whose IndexNow key file
// failed). Shaped like the fetch button: one object, from the press to what the window
// shows, owned by the program's state.
#pragma once

#include <windows.h>

#include "app/StartRules.h"
#include "submit/BatchEngine.h"
#include "submit/SuccessLog.h"

class MainWindow;

class StartButton final : private BatchDisplay {
 public:
  // The IndexNow log (indexnow.txt) is opened at the first press that submits to
  // IndexNow, so a program without a key makes no such file.
  StartButton(SuccessLog& log, RowRecorder& ledger, SubmitServices& services, SuccessLog& indexNowLog);
  // Stops a running batch and waits for its rows in flight (the engine's end).
  ~StartButton() override;
  StartButton(const StartButton&) = delete;
  StartButton& operator=(const StartButton&) = delete;

  // The window that shows the batches, from its creation to its destruction.
  void Attach(MainWindow* window) { window_ = window; }

  // UI thread, the button: start or stop (StartRules::Press).
  void Press();
  // UI thread, the menu's check (StartRules::PressCheckOnly).
  void PressCheckOnly();
  [[nodiscard]] bool Running() const { return rules_.Running(); }
  // UI thread, the window destroying: drops the rows not started and waits until the
  // rows in flight have finished their request and written their log lines (never
  // longer than a request's deadline and a log line's write), then puts their results
  // in the list. Later presses start nothing. False when rows are still out after the
  // wait: the log must then stay open under them.
  [[nodiscard]] bool FinishAtClose();

 private:
  [[nodiscard]] StartPress Gather(bool checkOnly);
  // BatchDisplay.
  void ShowRunning(bool running) override;
  void ShowProgress(const BatchProgress& progress) override;
  void ShowResults(std::span<KeyedCell> cells) override;
  void ShowRefusal(std::string_view text) override;
  void ShowSummary(std::string_view text, bool failed) override;
  void ShowWarning(std::string_view text) override;

  static void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
  void StopTimer();

  MainWindow* window_ = nullptr;
  SuccessLog& log_;
  SuccessLog& indexNowLog_;
  bool indexNowLogOpened_ = false;  // a press has opened it (once; later ones open it again)
  StartRules rules_;
  BatchEngine engine_;
  HWND timerWindow_ = nullptr;  // the timer's window while it runs
};
