// Start-up order, and the wiring of the window's events to the parts behind them.
#include <windows.h>

#include "app/AppState.h"
#include "app/KeyFileFetch_win.h"
#include "app/LedgerHistorySource_win.h"
#include "app/RetryRule.h"
#include "base/Files.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "base/WinHandles_win.h"
#include "intake/DroppedFiles.h"
#include "intake/UrlFile.h"
#include "memmodule/SkinAttach.h"
#include "submit/ProgramServices.h"
#include "ui/Clipboard_win.h"
#include "ui/HistoryWindow_win.h"
#include "ui/IndexNowDialog_win.h"
#include "ui/Instructions.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

namespace {

constexpr std::string_view kDropRefused = "正在提交，请先停止后再导入新的网址列表";

// The window's events, each handed to the part behind it.
class ProgramWindow {
 public:
  explicit ProgramWindow(AppState& app) : app_(app) {}

  MainWindowHandlers Handlers() {
    MainWindowHandlers handlers;
    handlers.onCreated = [this](MainWindow& window) { OnCreated(window); };
    handlers.onDestroying = [this] { OnDestroying(); };
    handlers.onStart = [this] {
      // The fetch will replace the list: no batch starts under it.
      if (!app_.sitemap.InProgress()) app_.start.Press();
    };
    handlers.onFetch = [this] {
      if (!app_.start.Running()) app_.sitemap.Press();
    };
    handlers.onSitemapEnter = [this] {
      if (!app_.start.Running()) app_.sitemap.PressFromBox();
    };
    handlers.onPaste = [this] { OnPaste(); };
    // A check works on the list as a batch does: none starts while a fetch will replace it.
    handlers.onCheckOnly = [this] {
      if (!app_.sitemap.InProgress()) app_.start.PressCheckOnly();
    };
    handlers.checkOnlyAllowed = [this] { return !app_.start.Running() && !app_.sitemap.InProgress(); };
    handlers.onHelp = [] { ShowInstructions(); };
    handlers.onHistory = [this] {
      if (window_) history_.Open(window_->hwnd());
    };
    handlers.onIndexNowSettings = [this] { OnIndexNowSettings(); };
    handlers.indexNowLeft = &RowLeftForIndexNow;
    handlers.onFilesDropped = [this](const std::vector<std::wstring>& paths) { OnFilesDropped(paths); };
    handlers.rowSucceeded = &RowNeedsNoRetry;
    return handlers;
  }

 private:
  void OnCreated(MainWindow& window) {
    window_ = &window;
    window.RestorePlace(ReadSetting(kKeyWindow));
    window.SetEndpointText(ReadSetting(kKeyApiUrl));
    window.SetSitemapAddressText(ReadSetting(kKeyXmlUrl));
    // IndexNow's column is there while its key is set.
    window.ShowIndexNowColumn(!TrimText(ReadSetting(kKeyIndexNowKey)).empty());
    app_.successLog.Open(RunDirectory());
    app_.start.Attach(&window);
    app_.sitemap.Attach(&window);
    AttachSkin(app_.skinKit);
    window.RegisterDropTarget();
  }

  void OnDestroying() {
    if (window_) WriteSetting(kKeyWindow, window_->KeptPlace());
    // The rows in flight finish and write their log lines before the log closes; the
    // rows not started are dropped. Rows still out after the wait keep the log open: it
    // goes with the process.
    const bool rowsEnded = app_.start.FinishAtClose();
    app_.start.Attach(nullptr);
    app_.sitemap.Attach(nullptr);
    if (rowsEnded) {
      app_.successLog.Close();
      app_.indexNowLog.Close();
    }
    if (window_) window_->RevokeDropTarget();
    window_ = nullptr;
    // Posts from other threads fail at once from now on.
    StopUiDispatcher();
  }

  // A new list replaces the old one, unless a batch works on it; it also takes the place
  // of a fetch that runs (the latest source wins).
  [[nodiscard]] bool ListMayChange() {
    if (!window_) return false;
    // The list stands still while a batch works on it.
    if (app_.start.Running()) {
      ShowMessage(kDropRefused, kMessageInformation);
      return false;
    }
    return true;
  }

  void OnFilesDropped(const std::vector<std::wstring>& paths) {
    if (!ListMayChange()) return;
    // A drop that holds a sitemap runs as a fetch (its index's children come over the
    // network); text files are read here at once, as they need no network.
    if (DropHoldsSitemap(paths)) {
      app_.sitemap.FetchDroppedFiles(paths);
      return;
    }
    app_.sitemap.Cancel();
    window_->rows().Replace(ReadDroppedFiles(paths));
  }

  // "IndexNow 设置…": the dialog over the kept values; what 确定 keeps is written at once
  // (the next press reads it) and shows or hides the list's IndexNow column.
  void OnIndexNowSettings() {
    if (!window_) return;
    IndexNowDialogInput input;
    input.fields = {ReadSetting(kKeyIndexNowKey), ReadSetting(kKeyIndexNowKeyLocation), ReadSetting(kKeyIndexNowUrl)};
    if (window_->rows().RowCount() > 0) input.firstListUrl = window_->rows().GetCell(0, 0);
    input.sitemapBox = window_->SitemapAddressText();
    input.fetch = &FetchKeyFile;
    IndexNowDialog dialog(std::move(input));
    const std::optional<IndexNowFields> kept = dialog.Run(window_->hwnd());
    if (!kept || !window_) return;
    WriteSetting(kKeyIndexNowKey, kept->key);
    WriteSetting(kKeyIndexNowKeyLocation, kept->keyLocation);
    WriteSetting(kKeyIndexNowUrl, kept->url);
    window_->ShowIndexNowColumn(!kept->key.empty());
  }

  // The clipboard's text, one row per line as a dropped file's; no message.
  void OnPaste() {
    if (!ListMayChange()) return;
    const std::optional<std::wstring> text = ClipboardUnicodeText(window_->hwnd());
    if (!text) return;
    app_.sitemap.Cancel();
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    window_->rows().Replace(
        RowsOfPastedText(std::u16string_view(reinterpret_cast<const char16_t*>(text->data()), text->size())));
  }

  AppState& app_;
  MainWindow* window_ = nullptr;
  // The history window over its source; the window is owned by the main window, so it
  // goes with it.
  LedgerHistorySource historySource_;
  HistoryWindow history_{historySource_};
};

}  // namespace

AppState::AppState()
    : ledger(RunDirectory(), LedgerProgram::kWindow),
      services(MakeProgramServices()),
      start(successLog, ledger, *services, indexNowLog),
      sitemap(sitemapMatches) {}

int RunProgram() {
  ScopedCoInit ole(true);  // the drop target needs OLE on this thread
  (void)RunDirectory();
  AppState app;
  LoadSkinKit(app.skinKit);
  StartUiDispatcher();
  int exitCode = 1;
  {
    ProgramWindow wiring(app);
    MainWindow window(wiring.Handlers());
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
  return exitCode;
}
