// A list view cell's text (see ListCell_win.h).
#include "ui/ListCell_win.h"

#include <windows.h>

#include "base/Text.h"
#include "base/Wide_win.h"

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
  const int n = ::MultiByteToWideChar(kTextCodePage, 0, cell.data(), static_cast<int>(bytes), buffer, capacity - 1);
  buffer[n > 0 ? n : 0] = L'\0';
}
