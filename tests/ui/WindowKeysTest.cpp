// The window's keyboard, on the real window: Tab and Shift+Tab through the boxes, the
// buttons and the list in screen order; Enter in each box; Ctrl+A in each box; Ctrl+V
// on the list; the menu key and Shift+F10 on the list open its menu. Keys are
// delivered to the focused control as the system delivers them, with the modifier keys
// held in this thread's key state. Another test's window may take the activation (and
// with it the focus) at any moment, so each key goes to the control that last took the
// focus, as the controls themselves report it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <initializer_list>

#include "harness/WindowWatcher.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

class WindowKeys : public uitest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window_.reset();
    MainWindowHandlers handlers = uitest::UiHandlers();
    handlers.onStart = [this] { ++starts_; };
    handlers.onFetch = [this] { ++fetches_; };
    handlers.onPaste = [this] { ++pastes_; };
    window_ = std::make_unique<MainWindow>(std::move(handlers));
    ASSERT_TRUE(window_->Create());
    window_->Show(SW_SHOWNORMAL);
    uitest::Pump();
    for (const int id : {MainWindow::kIdEndpointEdit, MainWindow::kIdSitemapEdit, MainWindow::kIdFetchButton,
                         MainWindow::kIdUrlList, MainWindow::kIdStartButton, MainWindow::kIdHelpButton}) {
      ::SetWindowSubclass(Control(id), &RecordFocus, kRecordId, reinterpret_cast<DWORD_PTR>(&focused_));
    }
  }

  static constexpr UINT_PTR kRecordId = 0x7e57;
  static LRESULT CALLBACK RecordFocus(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    if (msg == WM_SETFOCUS) *reinterpret_cast<HWND*>(data) = w;
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(w, &RecordFocus, id);
    return ::DefSubclassProc(w, msg, wParam, lParam);
  }

  void Focus(int id) {
    ::SetFocus(Control(id));
    focused_ = Control(id);
  }

  // A key pressed and released with the modifiers held, delivered to the focused control.
  void Press(UINT key, std::initializer_list<int> held = {}) {
    BYTE keys[256];
    ASSERT_TRUE(::GetKeyboardState(keys));
    BYTE pressed[256];
    std::memcpy(pressed, keys, sizeof pressed);
    for (int k : held) pressed[k] = 0x80;
    ASSERT_TRUE(::SetKeyboardState(pressed));
    const bool system = key == VK_F10;
    const HWND focus = focused_;
    ::SendMessageW(focus, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
    ::SendMessageW(focus, system ? WM_SYSKEYUP : WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    ::SetKeyboardState(keys);
    uitest::Pump();
  }

  int starts_ = 0;
  int fetches_ = 0;
  int pastes_ = 0;
  HWND focused_ = nullptr;  // the control that last took the focus
};

TEST_F(WindowKeys, TabAndShiftTabGoThroughTheControlsInScreenOrder) {
  const int order[] = {MainWindow::kIdEndpointEdit, MainWindow::kIdSitemapEdit, MainWindow::kIdFetchButton,
                       MainWindow::kIdUrlList,      MainWindow::kIdStartButton, MainWindow::kIdHelpButton};
  const int n = static_cast<int>(std::size(order));
  Focus(order[0]);
  for (int i = 1; i <= n; ++i) {
    Press(VK_TAB);
    EXPECT_EQ(focused_, Control(order[i % n])) << "Tab " << i;
  }
  for (int i = n - 1; i >= 0; --i) {
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(focused_, Control(order[i])) << "Shift+Tab to " << i;
  }
  // Nothing was pressed on the way.
  EXPECT_EQ(starts_ + fetches_, 0);
}

TEST_F(WindowKeys, EnterInTheSitemapBoxFetchesAndInTheEndpointBoxDoesNothing) {
  window_->SetEndpointText("http://push.quenlo.test/urls");
  Focus(MainWindow::kIdEndpointEdit);
  Press(VK_RETURN);
  EXPECT_EQ(starts_, 0);
  EXPECT_EQ(fetches_, 0);
  EXPECT_EQ(focused_, Control(MainWindow::kIdEndpointEdit));
  EXPECT_EQ(window_->EndpointText(), "http://push.quenlo.test/urls");

  Focus(MainWindow::kIdSitemapEdit);
  Press(VK_RETURN);
  EXPECT_EQ(fetches_, 1);
  EXPECT_EQ(starts_, 0);

  // While a batch runs the fetch button is off, and so is Enter.
  window_->EnableFetchButton(false);
  Press(VK_RETURN);
  EXPECT_EQ(fetches_, 1);
  window_->EnableFetchButton(true);
}

// Ctrl+V on the list pastes; V alone, Ctrl+Shift+V, and Ctrl+V in a box do not.
TEST_F(WindowKeys, CtrlVOnTheListPastes) {
  Focus(MainWindow::kIdUrlList);
  Press('V', {VK_CONTROL, VK_LCONTROL});
  EXPECT_EQ(pastes_, 1);
  Focus(MainWindow::kIdUrlList);
  Press('V');
  Press('V', {VK_CONTROL, VK_LCONTROL, VK_SHIFT, VK_LSHIFT});
  EXPECT_EQ(pastes_, 1);
  Focus(MainWindow::kIdSitemapEdit);
  Press('V', {VK_CONTROL, VK_LCONTROL});
  EXPECT_EQ(pastes_, 1);
}

TEST_F(WindowKeys, CtrlASelectsAllOfABox) {
  for (const int id : {MainWindow::kIdEndpointEdit, MainWindow::kIdSitemapEdit}) {
    SCOPED_TRACE(id);
    const HWND box = Control(id);
    ::SetWindowTextW(box, L"http://站点.quenlo.test/sitemap.xml");
    Focus(id);
    ::SendMessageW(box, EM_SETSEL, 3, 3);
    Press('A', {VK_CONTROL, VK_LCONTROL});
    DWORD from = 99, to = 99;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, static_cast<DWORD>(::GetWindowTextLengthW(box)));
  }
}

TEST_F(WindowKeys, MenuKeyAndShiftF10OpenTheListsMenu) {
  Rows().Clear();
  Rows().InsertRow(1, "http://a/1");
  uitest::Pump();
  const HWND list = Control(MainWindow::kIdUrlList);
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Focus(MainWindow::kIdUrlList);
  std::atomic<int> items{0};
  testsupport::WindowWatcher watcher(L"#32768", [&](HWND menuWindow) {
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    items = ::GetMenuItemCount(menu);
    ::EndMenu();
  });
  Press(VK_APPS);
  EXPECT_EQ(watcher.handled(), 1);
  EXPECT_EQ(items, 8);  // three result items, a separator, paste, check, IndexNow's settings and history
  Focus(MainWindow::kIdUrlList);
  Press(VK_F10, {VK_SHIFT});
  EXPECT_EQ(watcher.handled(), 2);
  // F10 alone is not the list's menu. On a window without a menu bar it puts the window
  // in menu mode on its system menu, as Windows does (Wine skips that for a window it
  // leaves to a window manager); the Escape queued first ends that mode.
  Focus(MainWindow::kIdUrlList);
  ::PostMessageW(focused_, WM_KEYDOWN, VK_ESCAPE, 1);
  Press(VK_F10);
  EXPECT_EQ(watcher.handled(), 2);
}

}  // namespace
