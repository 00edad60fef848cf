// The real main window made on the test's own thread (with OLE and the UI dispatcher,
// as the program makes it), and small read-backs of windows through the Win32 API.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/WinHandles_win.h"
#include "ui/FileDropTarget_win.h"
#include "ui/Instructions.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

namespace uitest {

// A numbered text (gcc 12 warns falsely about a literal plus to_string).
inline Text Numbered(const char* prefix, int n) {
  Text text(prefix);
  text += std::to_string(n);
  return text;
}

// Handles this thread's messages until the queue is empty.
inline void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // a window closed by a test asks for it
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Handles messages until the thread ends; false when it has not ended after timeoutMs.
inline bool PumpUntilDone(HANDLE thread, DWORD timeoutMs = 20000) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= timeoutMs) return false;
    const DWORD r = ::MsgWaitForMultipleObjects(1, &thread, FALSE, timeoutMs - waited, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    Pump();
  }
}

// Runs fn on a new thread; the handle is signalled when fn has returned. A body that
// throws fails the test instead of unwinding into the system's thread start.
template <typename Fn>
DWORD WINAPI RunThreadBody(void* p) {
  try {
    (*static_cast<Fn*>(p))();
  } catch (...) {
    ADD_FAILURE() << "a test thread's body threw";
  }
  return 0;
}
template <typename Fn>
UniqueHandleW32 StartThread(Fn* fn) {
  return UniqueHandleW32(::CreateThread(nullptr, 0, &RunThreadBody<Fn>, fn, 0, nullptr));
}

// The window's own parts wired to it as the program wires them: the drop target
// attached while the window exists, the dispatcher closed with the window (so other
// threads' posts fail at once from then on), the instructions behind the help button.
// What a drop hands on is each test's choice (onFilesDropped).
inline MainWindowHandlers UiHandlers() {
  MainWindowHandlers handlers;
  handlers.onCreated = [](MainWindow& window) { window.RegisterDropTarget(); };
  handlers.onDestroying = [] { StopUiDispatcher(); };
  handlers.onHelp = [] { ShowInstructions(); };
  return handlers;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ole_.ok());
    ASSERT_TRUE(StartUiDispatcher());
    window_ = std::make_unique<MainWindow>(Handlers());
    ASSERT_TRUE(window_->Create());
    window_->Show(SW_SHOWNORMAL);
    Pump();
  }
  void TearDown() override {
    CloseWindow();
    Pump();
  }
  // The handlers the window is made with; a test's fixture may add its own.
  virtual MainWindowHandlers Handlers() { return UiHandlers(); }
  void CloseWindow() { window_.reset(); }
  [[nodiscard]] UrlList& Rows() { return window_->rows(); }
  [[nodiscard]] HWND Main() const { return window_ ? window_->hwnd() : nullptr; }
  [[nodiscard]] HWND Control(int id) const { return ::GetDlgItem(Main(), id); }

  ScopedCoInit ole_{true};
  std::unique_ptr<MainWindow> window_;
};

// A child's rectangle in its parent's client co-ordinates.
[[nodiscard]] inline RECT ClientRectInParent(HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The text the list view shows in a cell (asked of the control, which asks the window).
[[nodiscard]] inline std::wstring ListCellText(HWND list, int row, int column, int capacity = 1024) {
  std::wstring text(static_cast<std::size_t>(capacity), L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = capacity;
  const auto n = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return text;
}

}  // namespace uitest
