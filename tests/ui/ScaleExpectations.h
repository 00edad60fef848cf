// What the window's sizes must be at a DPI, worked out here from the design's numbers
// (not from the layout code under test): the design times the scale, and a larger
// window's room going where the layout's rules send it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/MainWindow_win.h"

namespace uitest {

// The DPI the display of this process has (the prefix's LogPixels under Wine).
[[nodiscard]] inline int DisplayDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

[[nodiscard]] inline int Scaled(int design, int dpi) {
  return static_cast<int>(std::lround(design * static_cast<double>(dpi) / 96.0));
}

// The outer size the window has at its design size.
[[nodiscard]] inline SIZE DesignOuter(int dpi) { return {Scaled(500, dpi), Scaled(350, dpi)}; }

// How a control follows the extra room: what share of the extra width moves its left
// edge (0, a half or all of it), whether its right edge takes the extra width beyond
// that, and the same down the window.
struct ControlRule {
  int id;
  RECT design;  // at 96 DPI in the client area, the window at its design size
  int moveX2;   // the left edge moves by moveX2 / 2 of the extra width
  bool widens;
  bool movesDown;
  bool deepens;
};

inline constexpr ControlRule kControlRules[] = {
    {MainWindow::kIdEndpointLabel, {20, 20, 80, 40}, 0, false, false, false},
    {MainWindow::kIdEndpointEdit, {80, 20, 480, 40}, 0, true, false, false},
    {MainWindow::kIdSitemapLabel, {20, 44, 80, 64}, 0, false, false, false},
    {MainWindow::kIdSitemapEdit, {80, 44, 380, 64}, 0, true, false, false},
    {MainWindow::kIdFetchButton, {380, 44, 480, 64}, 2, false, false, false},  // at the box's right end
    {MainWindow::kIdUrlList, {12, 70, 482, 270}, 0, true, false, true},
    {MainWindow::kIdStartButton, {42, 280, 194, 312}, 1, false, true, false},  // below the list, centred
    {MainWindow::kIdDropArea, {208, 280, 264, 328}, 1, false, true, false},
    {MainWindow::kIdHelpButton, {296, 280, 448, 312}, 1, false, true, false},
};

// The rect a control must have at dpi with that much extra room.
[[nodiscard]] inline RECT ExpectedRect(const ControlRule& rule, int dpi, SIZE extra) {
  const int dx = rule.moveX2 * extra.cx / 2;
  const int dy = rule.movesDown ? extra.cy : 0;
  return {Scaled(rule.design.left, dpi) + dx, Scaled(rule.design.top, dpi) + dy,
          Scaled(rule.design.right, dpi) + dx + (rule.widens ? extra.cx : 0),
          Scaled(rule.design.bottom, dpi) + dy + (rule.deepens ? extra.cy : 0)};
}

// The room the window's client area has beyond the design's at dpi.
[[nodiscard]] inline SIZE ExtraRoomOf(HWND window, int dpi) {
  RECT outer{}, client{};
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &client);
  const SIZE design = DesignOuter(dpi);
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  return {std::max(0L, client.right - (design.cx - frameWidth)), std::max(0L, client.bottom - (design.cy - frameHeight))};
}

[[nodiscard]] inline std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Each edge within tolerance pixels of the expected one.
[[nodiscard]] inline bool Near(const RECT& a, const RECT& b, int tolerance) {
  return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
         std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

}  // namespace uitest
