// Reading and writing the kept window place (see WindowPlace.h).
#include "ui/WindowPlace.h"

#include <algorithm>
#include <array>

namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole number between low and high, nothing else in the field.
std::optional<int> ReadNumber(std::string_view field, int low, int high) {
  // Only the outer spaces go: a space after the minus sign, a plus sign or a line end still fails
  // the digit check.
  field = TrimSpaces(field);
  bool negative = false;
  if (!field.empty() && field.front() == '-') {
    negative = true;
    field.remove_prefix(1);
  }
  // Six digits at most keep value within 999999, so the sum below cannot overflow; leading zeros
  // count towards the six. A lone minus sign is refused here as empty.
  if (field.empty() || field.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
  std::array<std::string_view, 5> fields;
  std::size_t count = 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    // Checked before the store, so the array is never overrun. A comma after the fifth number
    // leaves an empty sixth field, which is refused too.
    if (count == fields.size()) return std::nullopt;  // a sixth field
    fields[count++] = text.substr(0, comma);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (count != fields.size()) return std::nullopt;
  // The range is lopsided, -32768 to 32767, and negative positions are valid.
  const auto left = ReadNumber(fields[0], -kPlaceCoordinateLimit - 1, kPlaceCoordinateLimit);
  const auto top = ReadNumber(fields[1], -kPlaceCoordinateLimit - 1, kPlaceCoordinateLimit);
  const auto width = ReadNumber(fields[2], 1, kPlaceCoordinateLimit);
  const auto height = ReadNumber(fields[3], 1, kPlaceCoordinateLimit);
  const auto maximized = ReadNumber(fields[4], 0, 1);
  if (!left || !top || !width || !height || !maximized) return std::nullopt;
  return WindowPlace{*left, *top, *width, *height, *maximized == 1};
}

// Ranges are checked only on reading: a width of 0 is written as it is, but ParseWindowPlace gives
// nothing for it.
std::string FormatWindowPlace(const WindowPlace& place) {
  return std::to_string(place.left) + "," + std::to_string(place.top) + "," + std::to_string(place.width) + "," +
         std::to_string(place.height) + "," + (place.maximized ? "1" : "0");
}

// Left and top stay, so a small window grows to the right and down; minimum must be in the same
// physical pixels. 400 x 700 with a minimum of 500 x 350 becomes 500 x 700.
WindowPlace AtLeast(WindowPlace place, const layout::Size& minimum) {
  place.width = std::max(place.width, minimum.width);
  place.height = std::max(place.height, minimum.height);
  return place;
}
