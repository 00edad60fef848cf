// The history window's sizes: its controls placed from the layout table at the window's
// DPI and size, the font and columns for that DPI, the place it opens at, and a DPI change.
#include <algorithm>
#include <array>

#include "ui/ControlPlacement_win.h"
#include "ui/HistoryWindow_win.h"

namespace hl = layout::history;

HWND HistoryWindow::ControlAt(hl::Slot slot) const {
  switch (slot) {
    case hl::kChart:
      return chart_.hwnd();
    case hl::kDays:
      return days_.hwnd();
    case hl::kLines:
      return lines_.hwnd();
    case hl::kSummary:
      return summary_;
    case hl::kOpenFolder:
      return openFolder_;
    default:
      return nullptr;
  }
}

layout::Size HistoryWindow::ExtraRoom() const {
  return hl::ExtraRoom(ClientSizeOf(hwnd_), NonClientSizeOf(hwnd_), dpi_);
}

void HistoryWindow::UseFontForDpi() {
  UniqueGdiObj made;
  const HFONT font = GuiFontForDpi(dpi_, made);
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const bool visible = ::IsWindowVisible(hwnd_) != FALSE;
  for (int i = 0; i < hl::kSlotCount; ++i) {
    if (const HWND control = ControlAt(static_cast<hl::Slot>(i))) {
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), visible ? TRUE : FALSE);
    }
  }
  // The font made before goes only once no control uses it.
  dpiFont_ = std::move(made);
}

void HistoryWindow::CentreOver(HWND owner) {
  // At the design size for the window's DPI, over the middle of its owner, inside the
  // work area of the owner's monitor.
  const layout::Size outer = hl::MinimumOuter(dpi_);
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT over = area;
  if (owner) {
    ::GetWindowRect(owner, &over);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) area = monitor.rcWork;
  }
  int x = (over.left + over.right - outer.width) / 2;
  int y = (over.top + over.bottom - outer.height) / 2;
  x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - outer.width));
  y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - outer.height));
  ::SetWindowPos(hwnd_, nullptr, x, y, outer.width, outer.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void HistoryWindow::LayOut() {
  // A minimized window's client area is empty: the layout waits for its restore.
  if (!hwnd_ || ::IsIconic(hwnd_)) return;
  const layout::Size extra = ExtraRoom();
  std::array<ControlMove, hl::kSlotCount> moves{};
  for (int i = 0; i < hl::kSlotCount; ++i) {
    const auto slot = static_cast<hl::Slot>(i);
    moves[static_cast<std::size_t>(i)] = {ControlAt(slot), hl::PlaceControl(slot, dpi_, extra)};
  }
  MoveControls(moves);

  // The address column takes what the lines table gains or loses.
  if (!lines_.hwnd()) return;
  const int width = hl::PlaceControl(hl::kLines, dpi_, extra).width();
  if (width != linesWidth_) {
    lines_.SetColumnWidth(hl::kLineUrlColumn,
                          layout::FollowListWidth(lines_.ColumnWidth(hl::kLineUrlColumn), linesWidth_, width));
    linesWidth_ = width;
  }
}

void HistoryWindow::ResetColumns() {
  const layout::Size extra = ExtraRoom();
  for (int column = 0; column < static_cast<int>(hl::kDayColumns.size()); ++column) {
    days_.SetColumnWidth(column, hl::DayColumnWidth(column, dpi_));
  }
  for (int column = 0; column < static_cast<int>(hl::kLineColumns.size()); ++column) {
    lines_.SetColumnWidth(column, hl::LineColumnWidth(column, dpi_, extra.width));
  }
  linesWidth_ = hl::PlaceControl(hl::kLines, dpi_, extra).width();
}

void HistoryWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  // The window moved to a monitor of another scale (or the scale changed): everything
  // is laid out again for the new DPI, in the rect the system suggests for it.
  if (dpi <= 0) return;
  dpi_ = dpi;
  UseFontForDpi();
  chart_.SetDpi(dpi_);
  ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  ResetColumns();
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}
