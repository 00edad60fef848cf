// The program's folder, the message pump and the message box.
#include <windows.h>

#include "base/Files.h"
#include "base/Wide_win.h"

// Finds the program's folder by doubling a buffer until the path fits, and serves the calling
// thread's messages and modal boxes.
std::wstring RunDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

Text RunDirectoryText() { return TextFromWide(RunDirectory()); }

void ProcessPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken the quit out, so it is posted again with its exit code; going on
    // would only meet it again.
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
  // With no owner window, this is what disables the thread's other top-level windows.
  if (!(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
  const int id = ::MessageBoxW(nullptr, WideFromText(text).c_str(), WideFromText(caption).c_str(), style);
  // Button ids start at 1: IDOK 1 becomes 0, IDNO 7 becomes 6; a failed call also gives 0.
  return id > 0 ? id - 1 : 0;
}
