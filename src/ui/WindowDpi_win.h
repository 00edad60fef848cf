// The DPI a window is drawn at and the system's sizes at a DPI. The per-monitor
// functions exist from Windows 10 on; on older systems (Windows 7 and 8) they are
// missing and every window is drawn at the system's DPI, so each falls back to that.
#pragma once

#include <windows.h>

#include "ui/WindowLayout.h"

// The window's DPI (its monitor's, for a per-monitor aware program); the system's DPI
// where the system cannot tell a window's.
[[nodiscard]] int WindowDpi(HWND window);
// The DPI the system's stock fonts and metrics are made for.
[[nodiscard]] int SystemDpi();
// The frame and caption's total width and height around the client area of a window
// with these styles at dpi.
[[nodiscard]] layout::Size NonClientSize(DWORD style, DWORD exStyle, int dpi);
// GetSystemMetrics for a window at dpi.
[[nodiscard]] int SystemMetricForDpi(int index, int dpi);
