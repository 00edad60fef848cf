// The progress bar on the window's taskbar button, where the shell offers one
// (ITaskbarList3, Windows 7 and later); without it, as under Wine, nothing is shown.
#pragma once

#include <windows.h>

#include <shobjidl.h>

#include "base/UniqueHandle.h"

class TaskbarProgress {
 public:
  // done of total; the shell's object is asked for on first use, once.
  void Show(HWND window, int done, int total);
  // Takes the bar off the button.
  void Clear(HWND window);

 private:
  static void Release(ITaskbarList3* list) { list->Release(); }
  ITaskbarList3* List();

  UniqueHandle<ITaskbarList3*, &TaskbarProgress::Release> list_;
  bool asked_ = false;
};
