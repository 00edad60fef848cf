// The main window's layout arithmetic (see WindowLayout.h).
#include "ui/WindowLayout.h"

#include <algorithm>
#include <cstdint>

namespace layout {

int ScaleBetween(int value, int toDpi, int fromDpi) {
  if (toDpi <= 0 || fromDpi <= 0 || toDpi == fromDpi) return value;
  // In 64 bits the product of two ints cannot overflow.
  const std::int64_t product = static_cast<std::int64_t>(value) * toDpi;
  const std::int64_t half = fromDpi / 2;
  // Integer division drops the fraction, so half the divisor is added first; a negative product is
  // negated around the division to round the same way. 350 from 96 to 120 DPI is (42000 + 48) / 96
  // = 438, and -350 gives -438.
  const std::int64_t rounded = product >= 0 ? (product + half) / fromDpi : -((-product + half) / fromDpi);
  return static_cast<int>(std::clamp<std::int64_t>(rounded, INT32_MIN, INT32_MAX));
}

Rect ScaleRect(const Rect& design, int dpi) {
  return {Scale(design.left, dpi), Scale(design.top, dpi), Scale(design.right, dpi), Scale(design.bottom, dpi)};
}

Size ScaleSize(const Size& design, int dpi) { return {Scale(design.width, dpi), Scale(design.height, dpi)}; }

Size RoomBeyond(const Size& outer, const Size& client, const Size& nonClient) {
  return {std::max(0, client.width - (outer.width - nonClient.width)),
          std::max(0, client.height - (outer.height - nonClient.height))};
}

Rect PlaceControl(Slot slot, int dpi, const Size& extra) {
  if (slot < 0 || slot >= kSlotCount) return {};
  const ControlPlace& place = kControls[static_cast<std::size_t>(slot)];
  // Only the design is scaled; extra is already in pixels at dpi and is added as it is.
  Rect r = ScaleRect(place.design, dpi);
  switch (place.follow) {
    case Follow::kStays:
      break;
    case Follow::kWidens:
      r.right += extra.width;
      break;
    case Follow::kMovesRight:
      r.left += extra.width;
      r.right += extra.width;
      break;
    case Follow::kFills:
      r.right += extra.width;
      r.bottom += extra.height;
      break;
    case Follow::kMovesDownCentred:
      // Both edges move by the same truncated half, so the width is kept: an extra 101 moves each
      // by 50.
      r.left += extra.width / 2;
      r.right += extra.width / 2;
      r.top += extra.height;
      r.bottom += extra.height;
      break;
  }
  return r;
}

namespace {

const ColumnPlace* ColumnAt(int column, bool indexNow) {
  if (column < 0 || column >= ColumnCount(indexNow)) return nullptr;
  const auto at = static_cast<std::size_t>(column);
  return indexNow ? &kColumnsWithIndexNow[at] : &kColumns[at];
}

}  // namespace

int ColumnCount(bool indexNow) {
  return static_cast<int>(indexNow ? kColumnsWithIndexNow.size() : kColumns.size());
}

std::string_view ColumnHeader(int column, bool indexNow) {
  const ColumnPlace* place = ColumnAt(column, indexNow);
  return place ? place->header : std::string_view();
}

int ColumnWidth(int column, int dpi, int extraWidth, bool indexNow) {
  const ColumnPlace* place = ColumnAt(column, indexNow);
  if (!place) return 0;
  const int width = Scale(place->width, dpi);
  return column == 0 ? width + std::max(0, extraWidth) : width;
}

int FollowListWidth(int columnWidth, int listWidthBefore, int listWidthNow) {
  // A column of 220 becomes 350 when the list goes from 470 to 600; shrinking it to 200 would give
  // -50, which is held at 0.
  const std::int64_t width = static_cast<std::int64_t>(columnWidth) + listWidthNow - listWidthBefore;
  return static_cast<int>(std::clamp<std::int64_t>(width, 0, INT32_MAX));
}

}  // namespace layout
