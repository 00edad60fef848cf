// The controls' keys, through a subclass of each control, so that they work whichever
// loop dispatches the messages (the program's, a busy wait's, a test's).
#include "ui/ControlKeys_win.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kSubclassId = 0x4b4559;  // one per control, beside the cell tips' own

bool Held(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
bool CtrlOnly() { return Held(VK_CONTROL) && !Held(VK_MENU) && !Held(VK_SHIFT); }

void MoveFocus(HWND from, bool backwards) {
  const HWND next = ::GetNextDlgTabItem(::GetParent(from), from, backwards ? TRUE : FALSE);
  if (!next || next == from) return;
  ::SetFocus(next);
  // As a dialog does: a box reached by Tab has its text selected, ready to be typed over.
  if (::SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageW(next, EM_SETSEL, 0, -1);
}

// Runs a handler, keeping exceptions out of the system's dispatch.
void Run(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (...) {
  }
}

// True when the key message was this control's to handle (the control does not see it).
bool HandleKey(HWND control, const ControlKeys& keys, UINT msg, WPARAM key) {
  switch (msg) {
    case WM_KEYDOWN:
      if (key == VK_TAB && !Held(VK_CONTROL) && !Held(VK_MENU)) {
        MoveFocus(control, Held(VK_SHIFT));
        return true;
      }
      if (keys.isBox && key == VK_RETURN) {
        Run(keys.onEnter);
        return true;
      }
      if (keys.isBox && key == 'A' && CtrlOnly()) {
        ::SendMessageW(control, EM_SETSEL, 0, -1);
        return true;
      }
      if (keys.onSelectAll && key == 'A' && CtrlOnly()) {
        Run(keys.onSelectAll);
        return true;
      }
      if (keys.onEscape && key == VK_ESCAPE) {
        Run(keys.onEscape);
        return true;
      }
      if (keys.onCopy && key == 'C' && CtrlOnly()) {
        Run(keys.onCopy);
        return true;
      }
      if (keys.onPaste && key == 'V' && CtrlOnly()) {
        Run(keys.onPaste);
        return true;
      }
      if (keys.onMenu && key == VK_APPS) {
        Run(keys.onMenu);
        return true;
      }
      return false;
    case WM_SYSKEYDOWN:
      if (keys.onMenu && key == VK_F10 && Held(VK_SHIFT)) {
        Run(keys.onMenu);
        return true;
      }
      return false;
    // The key-ups of the menu keys would make the system send a second context menu.
    case WM_KEYUP:
      return keys.onMenu && key == VK_APPS;
    case WM_SYSKEYUP:
      return keys.onMenu && key == VK_F10 && Held(VK_SHIFT);
    case WM_CHAR:
      // The characters of the keys handled above: no beep, no typed tab or line end, and
      // no type-ahead search in a list for Ctrl+C, Ctrl+V and Ctrl+A.
      if (key == '\t') return true;
      if (keys.isBox && (key == '\r' || key == '\n' || key == 0x01)) return true;
      if (keys.onPaste && key == 0x16) return true;
      if (keys.onSelectAll && key == 0x01) return true;
      if (keys.onEscape && key == 0x1B) return true;
      return keys.onCopy && key == 0x03;
    default:
      return false;
  }
}

LRESULT CALLBACK KeysProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  const auto* keys = reinterpret_cast<const ControlKeys*>(data);
  if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(control, &KeysProc, id);
  } else if (keys && HandleKey(control, *keys, msg, wParam)) {
    return 0;
  }
  return ::DefSubclassProc(control, msg, wParam, lParam);
}

}  // namespace

bool AttachControlKeys(HWND control, const ControlKeys* keys) {
  return control && ::SetWindowSubclass(control, &KeysProc, kSubclassId, reinterpret_cast<DWORD_PTR>(keys));
}
