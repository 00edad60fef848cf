// Placing a window's controls (see ControlPlacement_win.h).
#include "ui/ControlPlacement_win.h"

#include "ui/WindowDpi_win.h"

namespace {

// Whether a control's top-left corner changes when it goes to r (in its parent's client
// co-ordinates). Such a control is moved with SWP_NOCOPYBITS, so it paints itself afresh
// at its new place; otherwise the system copies the pixels of its old place there and
// counts them as painted. Those pixels may no longer be the control's: Wine carries out
// a batch of moves one window after another, each erasing at once what it has uncovered
// or newly covered, so a list grown over the buttons' old places (a maximize, a fast
// drag) has painted its background there before the buttons move, and the buttons
// would show that background until something else repainted them. A control that keeps
// its corner keeps only pixels inside its new rect, which no other control's rect overlaps.
bool MovesItsOrigin(HWND control, const layout::Rect& r) {
  RECT now{};
  ::GetWindowRect(control, &now);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&now), 2);
  return now.left != r.left || now.top != r.top;
}

}  // namespace

layout::Size ClientSizeOf(HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

layout::Size NonClientSizeOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const layout::Size client = ClientSizeOf(window);
  return {(r.right - r.left) - client.width, (r.bottom - r.top) - client.height};
}

HFONT GuiFontForDpi(int dpi, UniqueGdiObj& made) {
  // The system's font is made for the system's DPI; on a monitor of another one (only
  // where the system tells windows' DPIs apart) it is made again at that DPI's height.
  const auto stock = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  made.reset();
  const int system = SystemDpi();
  LOGFONTW face{};
  if (dpi == system || ::GetObjectW(stock, sizeof face, &face) != sizeof face) return stock;
  face.lfHeight = layout::ScaleBetween(face.lfHeight, dpi, system);
  face.lfWidth = layout::ScaleBetween(face.lfWidth, dpi, system);
  made.reset(::CreateFontIndirectW(&face));
  return made ? static_cast<HFONT>(made.get()) : stock;
}

void MoveControls(std::span<const ControlMove> moves) {
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(moves.size()));
  for (const ControlMove& move : moves) {
    if (!move.control) continue;
    const layout::Rect& r = move.rect;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (MovesItsOrigin(move.control, r) ? SWP_NOCOPYBITS : 0);
    if (batch) batch = ::DeferWindowPos(batch, move.control, nullptr, r.left, r.top, r.width(), r.height(), flags);
    if (!batch) ::SetWindowPos(move.control, nullptr, r.left, r.top, r.width(), r.height(), flags);
  }
  if (batch) ::EndDeferWindowPos(batch);
}
