// The message pump and the message box.
#include "base/Messages.h"

#include <windows.h>

#include "base/Encoding.h"

void ProcessPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit for the loop that owns it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

int ShowMessage(std::string_view text, unsigned style, std::string_view caption) {
  if (!(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
  const int id = ::MessageBoxW(nullptr, Utf16FromGbk(text).c_str(), Utf16FromGbk(caption).c_str(), style);
  return id > 0 ? id - 1 : 0;
}
