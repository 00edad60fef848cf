// Per-monitor DPI functions looked up at run time, with the system-DPI answers that
// Windows 7 and 8 give in their place (see WindowDpi_win.h).
#include "ui/WindowDpi_win.h"

namespace {

constexpr int kDefaultDpi = 96;  // what a screen that tells none has

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();

// A function of user32 that older systems lack; null there.
template <typename Fn>
Fn User32Function(const char* name) {
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

// Looked up once; the answers never change while the process runs.
const GetDpiForWindowFn kGetDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
const GetDpiForSystemFn kGetDpiForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");

int ScreenLogPixels() {
  const HDC screen = ::GetDC(nullptr);
  if (!screen) return kDefaultDpi;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace

int SystemDpi() {
  if (kGetDpiForSystem) {
    const UINT dpi = kGetDpiForSystem();
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenLogPixels();
}

int WindowDpi(HWND window) {
  if (kGetDpiForWindow && window) {
    const UINT dpi = kGetDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}
