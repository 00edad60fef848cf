// The window procedure of a window that an object owns: the object comes with
// WM_NCCREATE (CreateWindowExW's last argument) and is kept in GWLP_USERDATA until
// WM_NCDESTROY; its member function answers every message in between; nothing thrown
// unwinds through the system's dispatch (the message then counts as handled). At
// WM_NCDESTROY the object forgets its window, and `gone`, when given, forgets what went
// with it. A class's static window procedure calls it with its own members.
#pragma once

#include <windows.h>

template <class Owner>
LRESULT OwnedWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HWND Owner::*window,
                        LRESULT (Owner::*handle)(UINT, WPARAM, LPARAM), void (Owner::*gone)() = nullptr) {
  auto* self = reinterpret_cast<Owner*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->*window = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  try {
    result = (self->*handle)(msg, wParam, lParam);
  } catch (...) {
    result = 0;
  }
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->*window = nullptr;
    if (gone) (self->*gone)();
  }
  return result;
}
