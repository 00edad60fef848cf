// The window's place kept between runs (the settings key "window"): its position and
// size when neither maximized nor minimized, and whether it was maximized, written as
//   left,top,width,height,maximized      for example  "120,80,1000,700,0"
// in physical screen pixels (the co-ordinates the system places a DPI-aware window in
// and checks against its monitors), maximized 0 or 1. Physical pixels rather than 96-DPI
// units because a position cannot be told in DPI-free units when the monitors differ
// in scale; a size that is small for the DPI the window finds is brought up to the
// design size, so a kept place never makes the window smaller than it may be.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/WindowLayout.h"

struct WindowPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const WindowPlace&) const = default;
};

// Positions within the system's co-ordinate range, sizes from 1 up to it.
inline constexpr int kPlaceCoordinateLimit = 32767;

// The place in a kept value, or nothing for a value that is not exactly five
// comma-separated whole numbers in range (spaces around a number are allowed).
[[nodiscard]] std::optional<WindowPlace> ParseWindowPlace(std::string_view text);
[[nodiscard]] std::string FormatWindowPlace(const WindowPlace& place);
// The place with its width and height brought up to at least minimum.
[[nodiscard]] WindowPlace AtLeast(WindowPlace place, const layout::Size& minimum);
