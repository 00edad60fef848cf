// Placing a window's controls, as every window of the program lays them out from its
// layout table: the client and frame sizes the table's extra room is worked out from,
// the system's font at the window's DPI, and a batch of moves that leaves every moved
// control painted at its new place.
#pragma once

#include <windows.h>

#include <span>

#include "base/WinHandles_win.h"
#include "ui/WindowLayout.h"

[[nodiscard]] layout::Size ClientSizeOf(HWND window);
// The frame and caption as they are, whatever DPI the system drew them for.
[[nodiscard]] layout::Size NonClientSizeOf(HWND window);

// The system's font for a window at dpi: the stock one where dpi is the system's, else
// one made at that DPI's height, which made holds (the caller keeps it while any control
// uses the font).
[[nodiscard]] HFONT GuiFontForDpi(int dpi, UniqueGdiObj& made);

struct ControlMove {
  HWND control = nullptr;  // a null one is left out
  layout::Rect rect;       // in its parent's client co-ordinates
};
// Moves the controls in one batch (one by one where the batch cannot be had).
void MoveControls(std::span<const ControlMove> moves);
