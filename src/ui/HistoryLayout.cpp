// The history window's layout arithmetic (see HistoryLayout.h).
#include "ui/HistoryLayout.h"

#include <algorithm>

namespace layout::history {

namespace {

// An edge's share of the extra room, from the same product for every edge, so that two
// edges with the same share move alike and neighbours keep touching.
int Share(int extra, int thirds) { return extra * thirds / 3; }

}  // namespace

Size ExtraRoom(const Size& client, const Size& nonClient, int dpi) {
  return RoomBeyond(MinimumOuter(dpi), client, nonClient);
}

Rect PlaceControl(Slot slot, int dpi, const Size& extra) {
  if (slot < 0 || slot >= kSlotCount) return {};
  const ControlPlace& place = kControls[static_cast<std::size_t>(slot)];
  Rect r = ScaleRect(place.design, dpi);
  r.left += Share(extra.width, place.follow.left);
  r.right += Share(extra.width, place.follow.right);
  r.top += Share(extra.height, place.follow.top);
  r.bottom += Share(extra.height, place.follow.bottom);
  return r;
}

int DayColumnWidth(int column, int dpi) {
  if (column < 0 || column >= static_cast<int>(kDayColumns.size())) return 0;
  return Scale(kDayColumns[static_cast<std::size_t>(column)].width, dpi);
}

int LineColumnWidth(int column, int dpi, int extraWidth) {
  if (column < 0 || column >= static_cast<int>(kLineColumns.size())) return 0;
  const int width = Scale(kLineColumns[static_cast<std::size_t>(column)].width, dpi);
  return column == kLineUrlColumn ? width + std::max(0, extraWidth) : width;
}

}  // namespace layout::history
