// Start-up order, the window's created and destroying steps, and the exit clean-up.
#include <windows.h>

#include "app/AppState.h"
#include "app/Settings.h"
#include "app/WinHandles_win.h"
#include "memmodule/SkinAttach.h"
#include "submit/SuccessLog.h"
#include "ui/FileDropTarget_win.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

namespace {
AppState* g_app = nullptr;
}  // namespace

AppState& App() {
  // Made on first use and never freed: worker threads may still read it while the
  // process ends, so it goes with the process.
  if (!g_app) g_app = new AppState;
  return *g_app;
}

void OnMainWindowCreated() {
  MainWindow* window = MainWindow::Current();
  if (!window) return;
  window->SetEndpointText(ReadSetting(kKeyApiUrl));
  window->SetSitemapAddressText(ReadSetting(kKeyXmlUrl));
  OpenSuccessLog();
  AttachSkin();
  FileDropTarget::Register(window->hwnd());
}

void OnMainWindowDestroying() {
  CloseSuccessLog();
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
  (void)App();
  LoadSkinKit();
  StartUiDispatcher();
  int exitCode = 1;
  {
    MainWindow window;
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
