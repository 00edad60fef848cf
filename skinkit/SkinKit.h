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

// Painting of the windows the kit draws itself.
void PaintButton(HWND button, HDC dc);
void PaintHeader(HWND header, HDC dc);
// Draws a captioned window's title bar over the system's: the bar in the button
// colours, the window's small icon, the title and flat caption-button glyphs where the
// system keeps its buttons.
void PaintCaption(HWND window);
// The answer to WM_CTLCOLOR* for a child of a frame or dialog.
LRESULT ControlColour(UINT message, HDC dc, HWND control, Kind parentKind);
// The answer to a list view's NM_CUSTOMDRAW.
LRESULT ListCustomDraw(LPARAM lParam);

}  // namespace kit
