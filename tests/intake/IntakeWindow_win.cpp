// The in-process main window and fetch runner of the intake tests.
#include "intake/IntakeWindow.h"

#include "base/Messages.h"
#include "ui/UiThread_win.h"
#include "ui/UrlList.h"

namespace intaketest {

// The fetch button wired as the program wires it; the other buttons do nothing here.
MainWindowHandlers IntakeWindow::Handlers() {
  MainWindowHandlers handlers;
  handlers.onCreated = [this](MainWindow& window) { fetch_.Attach(&window); };
  handlers.onDestroying = [this] { fetch_.Attach(nullptr); };
  handlers.onFetch = [this] { fetch_.Press(); };
  handlers.onSitemapEnter = [this] { fetch_.PressFromBox(); };
  return handlers;
}

IntakeWindow::IntakeWindow() {
  StartUiDispatcher();
  created_ = window_.Create();
}

IntakeWindow::~IntakeWindow() {
  if (window_.hwnd()) ::DestroyWindow(window_.hwnd());
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

TextArray IntakeWindow::Rows() const {
  TextArray rows;
  for (int i = 0; i < window_.rows().RowCount(); ++i) rows.push_back(window_.rows().GetCell(i, 0));
  return rows;
}

FetchOutcome RunFetch(IntakeWindow& w, const std::string& address, DWORD timeoutMs) {
  FetchOutcome outcome;
  BoxWatcher watcher;
  w.window().SetSitemapAddressText(address);
  w.fetch().Press();
  const DWORD start = ::GetTickCount();
  while (w.fetch().InProgress() && ::GetTickCount() - start < timeoutMs) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    ProcessPendingMessages();
  }
  outcome.finished = !w.fetch().InProgress();
  outcome.boxes = watcher.Seen();
  return outcome;
}

}  // namespace intaketest
