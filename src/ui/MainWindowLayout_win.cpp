// The main window's sizes: its controls placed from the layout table at the window's
// DPI and size, the font and columns for that DPI, a DPI change, and the place kept
// between runs.
#include <array>

#include "ui/ControlPlacement_win.h"
#include "ui/MainWindow_win.h"
#include "ui/WindowDpi_win.h"
#include "ui/WindowPlace.h"

HWND MainWindow::* MainWindow::ControlField(layout::Slot slot) {
  static constexpr std::array<HWND MainWindow::*, layout::kSlotCount> kFields = {
      &MainWindow::endpointLabel_, &MainWindow::endpointEdit_, &MainWindow::sitemapLabel_,
      &MainWindow::sitemapEdit_,   &MainWindow::fetchButton_,  nullptr,
      &MainWindow::startButton_,   &MainWindow::dropArea_,     &MainWindow::helpButton_,
  };
  if (slot < 0 || slot >= layout::kSlotCount) return nullptr;
  return kFields[static_cast<std::size_t>(slot)];
}

HWND MainWindow::ControlAt(layout::Slot slot) const {
  if (slot == layout::kUrlList) return urlList_.hwnd();
  const auto field = ControlField(slot);
  return field ? this->*field : nullptr;
}

layout::Size MainWindow::ExtraRoom() const {
  return layout::ExtraRoom(ClientSizeOf(hwnd_), NonClientSizeOf(hwnd_), dpi_);
}

void MainWindow::UseFontForDpi() {
  UniqueGdiObj made;
  const HFONT font = GuiFontForDpi(dpi_, made);
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const bool visible = ::IsWindowVisible(hwnd_) != FALSE;
  for (int i = 0; i < layout::kSlotCount; ++i) {
    if (const HWND control = ControlAt(static_cast<layout::Slot>(i))) {
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), visible ? TRUE : FALSE);
    }
  }
  // The font made before goes only once no control uses it.
  dpiFont_ = std::move(made);
}

void MainWindow::CentreAtDesignSize() {
  const layout::Size outer = layout::MinimumOuter(dpi_);
  RECT now{};
  ::GetWindowRect(hwnd_, &now);
  if (now.right - now.left != outer.width || now.bottom - now.top != outer.height) {
    ::SetWindowPos(hwnd_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - outer.width) / 2,
                   (::GetSystemMetrics(SM_CYSCREEN) - outer.height) / 2, outer.width, outer.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RememberPlace();
}

void MainWindow::LayOut() {
  // A minimized window's client area is empty: the layout waits for its restore.
  if (!hwnd_ || ::IsIconic(hwnd_)) return;
  const layout::Size extra = ExtraRoom();
  std::array<ControlMove, layout::kSlotCount> moves{};
  for (int i = 0; i < layout::kSlotCount; ++i) {
    const auto slot = static_cast<layout::Slot>(i);
    moves[static_cast<std::size_t>(i)] = {ControlAt(slot), layout::PlaceControl(slot, dpi_, extra)};
  }
  MoveControls(moves);

  // The URL column takes what the list gains or loses.
  if (!urlList_.hwnd()) return;
  const int width = layout::PlaceControl(layout::kUrlList, dpi_, extra).width();
  if (width != listWidth_) {
    urlList_.SetColumnWidth(0, layout::FollowListWidth(urlList_.ColumnWidth(0), listWidth_, width));
    listWidth_ = width;
  }
}

void MainWindow::ResetColumns() {
  if (!urlList_.hwnd()) return;
  const layout::Size extra = ExtraRoom();
  for (int column = 0; column < layout::ColumnCount(indexNowShown_); ++column) {
    urlList_.SetColumnWidth(column, layout::ColumnWidth(column, dpi_, extra.width, indexNowShown_));
  }
  listWidth_ = layout::PlaceControl(layout::kUrlList, dpi_, extra).width();
}

void MainWindow::ShowIndexNowColumn(bool shown) {
  indexNowShown_ = shown;
  resultsMenu_.SetIndexNowShown(shown);
  if (!urlList_.hwnd()) return;
  const layout::Size extra = ExtraRoom();
  urlList_.ShowIndexNowColumn(shown, dpi_, extra.width);
  listWidth_ = layout::PlaceControl(layout::kUrlList, dpi_, extra).width();
}

void MainWindow::OnSized(WPARAM kind) {
  if (kind == SIZE_MAXIMIZED) maximized_ = true;
  if (kind == SIZE_RESTORED) maximized_ = false;
  RememberPlace();
  LayOut();
}

void MainWindow::RememberPlace() {
  if (!hwnd_ || ::IsIconic(hwnd_) || ::IsZoomed(hwnd_)) return;
  ::GetWindowRect(hwnd_, &normalRect_);
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  // The window moved to a monitor of another scale (or the scale changed): everything
  // is laid out again for the new DPI, in the rect the system suggests for it.
  if (dpi <= 0) return;
  dpi_ = dpi;
  UseFontForDpi();
  ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  ResetColumns();
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

Text MainWindow::KeptPlace() const {
  RECT r = normalRect_;
  if (r.right <= r.left || r.bottom <= r.top) ::GetWindowRect(hwnd_, &r);
  return FormatWindowPlace({r.left, r.top, r.right - r.left, r.bottom - r.top, maximized_});
}

void MainWindow::RestorePlace(std::string_view kept) {
  const std::optional<WindowPlace> place = ParseWindowPlace(kept);
  if (!place || !hwnd_) return;
  const RECT rect{place->left, place->top, place->left + place->width, place->top + place->height};
  // A place on no monitor that exists (one unplugged since, say) is not used.
  if (!::MonitorFromRect(&rect, MONITOR_DEFAULTTONULL)) return;
  constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(hwnd_, nullptr, place->left, place->top, place->width, place->height, kFlags);
  // There the window may have another DPI, whose design size it must not be below. A
  // DPI change on the way may also have sized it for the new DPI: the kept size holds.
  const int dpi = WindowDpi(hwnd_);
  if (dpi != dpi_) {
    dpi_ = dpi;
    UseFontForDpi();
    ResetColumns();
  }
  const WindowPlace fitted = AtLeast(*place, layout::MinimumOuter(dpi_));
  RECT now{};
  ::GetWindowRect(hwnd_, &now);
  if (now.left != fitted.left || now.top != fitted.top || now.right - now.left != fitted.width ||
      now.bottom - now.top != fitted.height) {
    ::SetWindowPos(hwnd_, nullptr, fitted.left, fitted.top, fitted.width, fitted.height, kFlags);
  }
  LayOut();
  RememberPlace();
  showMaximized_ = place->maximized;
}
