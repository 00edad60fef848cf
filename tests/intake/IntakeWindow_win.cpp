// The in-process main window and fetch runner of the intake tests.
#include "intake/IntakeWindow.h"

#include "app/Files.h"
#include "ui/Intake.h"
#include "ui/SitemapFetch.h"
#include "ui/UiThread_win.h"
#include "ui/UrlList.h"

namespace intaketest {

IntakeWindow::IntakeWindow() {
  StartUiDispatcher();
  created_ = window_.Create();
}

IntakeWindow::~IntakeWindow() {
  if (window_.hwnd()) ::DestroyWindow(window_.hwnd());
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

TextArray Rows() {
  TextArray rows;
  for (int i = 0; i < UrlList::RowCount(); ++i) rows.push_back(UrlList::GetCell(i, 0));
  return rows;
}

void PumpFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    ProcessPendingMessages();
    ::Sleep(5);
  }
}

FetchOutcome RunFetch(IntakeWindow& w, const std::string& address, DWORD timeoutMs) {
  FetchOutcome outcome;
  BoxWatcher watcher;
  w.window().SetSitemapAddressText(address);
  FetchSitemap();
  const DWORD start = ::GetTickCount();
  while (SitemapFetchInProgress() && ::GetTickCount() - start < timeoutMs) {
    ProcessPendingMessages();
    ::Sleep(2);
  }
  outcome.finished = !SitemapFetchInProgress();
  outcome.boxes = watcher.Seen();
  return outcome;
}

}  // namespace intaketest
