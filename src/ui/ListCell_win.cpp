// A list view cell's text (see ListCell_win.h).
#include "ui/ListCell_win.h"

#include <span>

#include "base/Encoding.h"
#include "base/Text.h"

void CopyCellText(std::string_view cell, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  buffer[0] = L'\0';
  if (cell.empty() || capacity == 1) return;
  // A GBK character is one or two bytes and always one UTF-16 unit, so bytes up to the
  // capacity never need more units than the buffer has.
  std::size_t bytes = 0;
  int units = 0;
  while (bytes < cell.size() && units < capacity - 1) {
    bytes += CharLength(cell, bytes);
    ++units;
  }
  const std::size_t n = Utf16FromGbkInto(cell.substr(0, bytes), std::span<wchar_t>(buffer, capacity - 1));
  buffer[n] = L'\0';
}
