// The kit's shared state and the pieces its files offer one another.
#pragma once

#include <windows.h>

#include "SkinFormat.h"

namespace kit {

// What a subclassed window is to the kit.
enum Kind : int { kNone = 0, kFrame, kDialog, kButton, kListView, kHeader };

struct Brushes {
  HBRUSH slot[skin::kSlotCount];
};

// The skin in force; written only by SkinAttachRes, on the thread that calls it.
extern skin::Colours g_colours;
extern Brushes g_brushes;
extern bool g_skinned;

// Makes brushes for colours and swaps them in, deleting the old ones.
void UseColours(const skin::Colours& colours);
[[nodiscard]] inline COLORREF Colour(skin::Slot slot) { return g_colours.value[slot]; }
[[nodiscard]] inline HBRUSH Brush(skin::Slot slot) { return g_brushes.slot[slot]; }

// Subclasses hwnd by its class (at most once); kNone when the kit leaves it alone.
Kind SkinWindow(HWND hwnd, const wchar_t* className, DWORD style, HWND parent);
// Skins every window of this thread and each of their children, and repaints them.
void SkinThreadWindows();
// Sets a list view's own colours (background, text); the rows come by custom draw.
void ApplyListViewColours(HWND listView);
// Installs the thread's creation hook once per thread; false when it cannot be set.
bool HookThisThread();

// The design's sizes are for this DPI; the kit draws each window at its own.
inline constexpr int kDesignDpi = 96;
// The DPI a window is drawn at (SkinDpi.cpp).
[[nodiscard]] int DpiOf(HWND window);
// A size of the design at dpi.
[[nodiscard]] int Scaled(int value, int dpi);
// GetSystemMetrics for a window at dpi.
[[nodiscard]] int MetricFor(int index, int dpi);
// The system's caption font at dpi; false when the system gives none.
[[nodiscard]] bool CaptionFontFor(int dpi, LOGFONTW& font);

// Painting of the windows the kit draws itself.
void PaintButton(HWND button, HDC dc);
void PaintHeader(HWND header, HDC dc);
// Draws a captioned window's frame and title bar over the system's: the frame in the
// border colour, the bar in the button colours, the window's small icon, the title and
// flat caption-button glyphs (a restore glyph while maximized) where the system keeps
// its buttons, all at the window's DPI. The system's sizing edges and buttons stay
// where they are drawn, so dragging and clicking them works as on an unskinned window.
void PaintCaption(HWND window);
// The answer to WM_CTLCOLOR* for a child of a frame or dialog.
LRESULT ControlColour(UINT message, HDC dc, HWND control, Kind parentKind);
// The answer to a list view's NM_CUSTOMDRAW.
LRESULT ListCustomDraw(LPARAM lParam);

}  // namespace kit
