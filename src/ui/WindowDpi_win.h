// The DPI a window is drawn at. The per-monitor functions exist from Windows 10 on; on
// older systems (Windows 7 and 8) they are missing and every window is drawn at the
// system's DPI, so each falls back to that.
#pragma once

#include <windows.h>


// The window's DPI (its monitor's, for a per-monitor aware program); the system's DPI
// where the system cannot tell a window's.
[[nodiscard]] int WindowDpi(HWND window);
// The DPI the system's stock fonts and metrics are made for.
[[nodiscard]] int SystemDpi();
