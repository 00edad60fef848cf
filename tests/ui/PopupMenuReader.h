// A popup menu as a user sees it: its items' captions and which are greyed, read while
// it is open, then closed, or one item picked with a key and Enter.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "harness/WindowWatcher.h"
#include "ui/UiFixture.h"

namespace uitest {

struct MenuItemSeen {
  std::wstring caption;
  bool grayed;
  bool operator==(const MenuItemSeen&) const = default;
};

// Runs open (which shows a popup menu and returns once it has closed) while a watcher
// reads the menu's items and then closes it, or presses pickWith and Enter: up from none
// picks the last item, down the first.
inline std::vector<MenuItemSeen> WithMenu(const std::function<void()>& open, UINT pickWith = 0) {
  std::mutex mutex;
  std::vector<MenuItemSeen> items;
  testsupport::WindowWatcher watcher(L"#32768", [&](HWND menuWindow) {
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    std::vector<MenuItemSeen> read;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t caption[128] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), caption, 128, MF_BYPOSITION);
      const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      // A separator is never chosen; whether the system calls it greyed says nothing.
      read.push_back({caption, (state & MF_SEPARATOR) == 0 && (state & MF_GRAYED) != 0});
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      items = read;
    }
    if (pickWith) {
      ::PostMessageW(menuWindow, WM_KEYDOWN, pickWith, 0);
      ::PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    } else {
      ::EndMenu();
    }
  });
  open();
  Pump();
  std::lock_guard<std::mutex> lock(mutex);
  return items;
}

}  // namespace uitest
