// Per-monitor DPI functions looked up at run time, with the system-DPI answers that
// Windows 7 and 8 give in their place (see WindowDpi_win.h).
#include "ui/WindowDpi_win.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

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
const GetSystemMetricsForDpiFn kGetSystemMetricsForDpi =
    User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
const AdjustWindowRectExForDpiFn kAdjustWindowRectExForDpi =
    User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");

int ScreenLogPixels() {
  const HDC screen = ::GetDC(nullptr);
  if (!screen) return layout::kDesignDpi;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : layout::kDesignDpi;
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

layout::Size NonClientSize(DWORD style, DWORD exStyle, int dpi) {
  RECT r{0, 0, 0, 0};
  if (kAdjustWindowRectExForDpi && kAdjustWindowRectExForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    return {r.right - r.left, r.bottom - r.top};
  }
  r = RECT{0, 0, 0, 0};
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int system = SystemDpi();
  return {layout::ScaleBetween(r.right - r.left, dpi, system), layout::ScaleBetween(r.bottom - r.top, dpi, system)};
}

int SystemMetricForDpi(int index, int dpi) {
  if (kGetSystemMetricsForDpi) return kGetSystemMetricsForDpi(index, static_cast<UINT>(dpi));
  return layout::ScaleBetween(::GetSystemMetrics(index), dpi, SystemDpi());
}
