// Start-up order, the wiring of the window's events to the parts behind them, and the
// exit clean-up.
#include <windows.h>

#include "app/AppState.h"
#include "app/RetryRule.h"
#include "app/StartButton.h"
#include "base/Files.h"
#include "base/Settings.h"
#include "base/WinHandles_win.h"
#include "intake/Intake.h"
#include "memmodule/SkinAttach.h"
#include "ui/FileDropTarget_win.h"
#include "ui/Instructions.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

namespace {

AppState* g_app = nullptr;

// The fetch reaches the window through these, each time afresh: the window may be gone
// by the time a fetch ends.
SitemapFetchHooks FetchHooks() {
  SitemapFetchHooks hooks;
  hooks.readAddress = [] {
    MainWindow* window = MainWindow::Current();
    return window ? window->SitemapAddressText() : Text();
  };
  hooks.enableButton = [](bool enable) {
    if (MainWindow* window = MainWindow::Current()) window->EnableFetchButton(enable);
  };
  hooks.matches = &App().sitemapMatches;
  hooks.postToUiThread = [](std::function<void()> fn) { return PostToUiThread(std::move(fn)); };
  return hooks;
}

MainWindowHandlers ProgramWindowHandlers() {
  MainWindowHandlers handlers;
  handlers.onCreated = [](MainWindow& window) { OnMainWindowCreated(window); };
  handlers.onDestroying = [] { OnMainWindowDestroying(); };
  handlers.onStart = [] { OnStartButton(); };
  handlers.onFetch = [] { FetchSitemap(FetchHooks()); };
  handlers.onHelp = [] { ShowInstructions(); };
  handlers.rowSucceeded = &RowNeedsNoRetry;
  return handlers;
}

}  // namespace

AppState& App() {
  // Made on first use and never freed: worker threads may still read it while the
  // process ends, so it goes with the process.
  if (!g_app) g_app = new AppState;
  return *g_app;
}

void OnMainWindowCreated(MainWindow& window) {
  window.SetEndpointText(ReadSetting(kKeyApiUrl));
  window.SetSitemapAddressText(ReadSetting(kKeyXmlUrl));
  App().successLog.Open(RunDirectory());
  AttachSkin(App().skinKit);
  FileDropTarget::SetDroppedHandler(&ImportDroppedFile);
  FileDropTarget::Register(window.hwnd());
}

void OnMainWindowDestroying() {
  // The rows in flight finish and write their log lines before the log closes; the rows
  // not started are dropped. The main thread keeps handling messages meanwhile.
  FinishBatchAtClose();
  App().successLog.Close();
  FileDropTarget::Revoke();
  // Workers asking for cells from now on get an answer at once.
  StopUiDispatcher();
}

void ExitCleanup() {
  // Worker threads may still be running and read the snapshot or hold the lock, so
  // only what they never touch is released here; the rest goes with the process.
  App().sitemapMatches.clear();
  App().sitemapMatches.shrink_to_fit();
}

int RunProgram() {
  ScopedCoInit ole(true);  // the drop target needs OLE on this thread
  (void)RunDirectory();
  AppState& app = App();
  LoadSkinKit(app.skinKit);
  StartUiDispatcher();
  int exitCode = 1;
  {
    MainWindow window(ProgramWindowHandlers());
    if (window.Create()) {
      window.Show(SW_SHOWNORMAL);
      MSG msg;
      while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      exitCode = 0;
    }
  }
  ExitCleanup();
  return exitCode;
}
