// The main window's result actions and keyboard: the list's context menu and cell
// tips, Tab through the controls, Enter and Ctrl+A in the boxes, the list's copy and
// paste keys, and the focus kept across activations.
#include "ui/MainWindow_win.h"

bool MainWindow::AttachResultParts() {
  ResultsMenu::OwnerActions actions;
  actions.paste = handlers_.onPaste;
  actions.checkOnly = handlers_.onCheckOnly;
  actions.checkAllowed = handlers_.checkOnlyAllowed;
  actions.history = handlers_.onHistory;
  actions.indexNowSettings = handlers_.onIndexNowSettings;
  actions.indexNowLeft = handlers_.indexNowLeft;
  resultsMenu_.Attach(hwnd_, urlList_.hwnd(), rows_, handlers_.rowSucceeded, std::move(actions));
  // In the order the controls were made, which is the Tab order.
  const HWND controls[] = {endpointEdit_, sitemapEdit_, fetchButton_, urlList_.hwnd(), startButton_, helpButton_};
  static_assert(std::size(controls) == std::tuple_size_v<decltype(keys_)>);
  ControlKeys& endpointKeys = keys_[0];
  ControlKeys& sitemapKeys = keys_[1];
  ControlKeys& listKeys = keys_[3];
  // Enter in the sitemap box fetches (the handler given decides, or else a press of the
  // fetch button while that can be pressed); in the endpoint box it does nothing, so a
  // batch never starts by accident.
  endpointKeys.isBox = true;
  sitemapKeys.isBox = true;
  sitemapKeys.onEnter = [this] {
    if (handlers_.onSitemapEnter) {
      handlers_.onSitemapEnter();
    } else if (::IsWindowEnabled(fetchButton_)) {
      OnCommand(kIdFetchButton, BN_CLICKED);
    }
  };
  listKeys.onCopy = [this] { resultsMenu_.CopySelectedUrl(); };
  if (handlers_.onPaste) listKeys.onPaste = handlers_.onPaste;
  listKeys.onMenu = [this] {
    ::SendMessageW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(urlList_.hwnd()), static_cast<LPARAM>(-1));
  };
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    if (!AttachControlKeys(controls[i], &keys_[i])) return false;
  }
  return cellTips_.Attach(urlList_.hwnd(), rows_);
}

void MainWindow::RememberFocus() {
  const HWND focus = ::GetFocus();
  if (focus && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
}

void MainWindow::RestoreFocus() {
  // The window itself takes no keys: the focus goes back to the control that had it,
  // or to the first box.
  const HWND target = lastFocus_ && ::IsWindow(lastFocus_) ? lastFocus_ : endpointEdit_;
  if (target) ::SetFocus(target);
}
