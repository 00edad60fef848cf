// The keyboard in the window's controls: Tab and Shift+Tab move through the controls
// that take the focus, in the order they were made (the screen order); a box can
// select all its text on Ctrl+A and runs its Enter action, or nothing, on Enter; a
// list has a copy key, the menu keys and may have its own Ctrl+A; any control may close
// its window on Escape. Works in every message loop, modal ones too.
#pragma once

#include <windows.h>

#include <functional>

struct ControlKeys {
  bool isBox = false;             // an edit box: Ctrl+A selects all, Enter runs onEnter
  std::function<void()> onEnter;  // a box's Enter; empty: Enter does nothing
  std::function<void()> onCopy;   // Ctrl+C
  std::function<void()> onPaste;  // Ctrl+V
  std::function<void()> onMenu;   // the menu key and Shift+F10
  std::function<void()> onSelectAll;  // Ctrl+A in a control that is not a box
  std::function<void()> onEscape;     // Escape
};

// Gives the control these keys; keys must outlive the control. False when the control
// could not be subclassed.
bool AttachControlKeys(HWND control, const ControlKeys* keys);
