// The in-process main window and fetch runner of the intake tests.
#include "intake/IntakeWindow.h"

#include "base/Files.h"
#include "intake/Intake.h"
#include "intake/SitemapFetch.h"
#include "ui/UiThread_win.h"
#include "ui/UrlList.h"

namespace intaketest {

SitemapFetchHooks IntakeWindow::FetchHooks() {
  SitemapFetchHooks hooks;
  hooks.readAddress = [this] { return window_.SitemapAddressText(); };
  hooks.enableButton = [this](bool enable) { window_.EnableFetchButton(enable); };
  hooks.matches = &matches_;
  hooks.postToUiThread = [](std::function<void()> fn) { return PostToUiThread(std::move(fn)); };
  return hooks;
}

// The fetch button wired as the program wires it; the other buttons do nothing here.
MainWindowHandlers IntakeWindow::Handlers() {
  MainWindowHandlers handlers;
  handlers.onFetch = [this] { FetchSitemap(FetchHooks()); };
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
  FetchSitemap(w.FetchHooks());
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
