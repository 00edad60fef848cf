// The DPI each window is drawn at and the system's sizes for it, so that what the kit
// draws (caption, frame, glyphs, insets) has the same size as the rest of the window at
// every display scale. The per-monitor functions are looked up by name: Windows 7 and 8
// lack them, and there every window has the system's DPI, whose metrics are the plain ones.
#include "SkinKit.h"

namespace kit {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// Looked up at each use: the kit runs no static initialisers, and a lookup is cheap
// beside the painting it serves.
template <typename Fn>
Fn User32Function(const char* name) {
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, name))) : nullptr;
}

int SystemDpi() {
  const HDC screen = ::GetDC(nullptr);
  if (!screen) return kDesignDpi;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

int DpiOf(HWND window) {
  if (const auto forWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow")) {
    const UINT dpi = forWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int Scaled(int value, int dpi) { return ::MulDiv(value, dpi, kDesignDpi); }

int MetricFor(int index, int dpi) {
  if (const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi")) {
    return forDpi(index, static_cast<UINT>(dpi));
  }
  return ::MulDiv(::GetSystemMetrics(index), dpi, SystemDpi());
}

bool CaptionFontFor(int dpi, LOGFONTW& font) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (const auto forDpi = User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi")) {
    if (forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi))) {
      font = metrics.lfCaptionFont;
      return true;
    }
  }
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return false;
  font = metrics.lfCaptionFont;
  font.lfHeight = ::MulDiv(font.lfHeight, dpi, SystemDpi());
  return true;
}

}  // namespace kit
