// The history window's layout table and the arithmetic that turns it into pixels, as
// the main window's (WindowLayout.h): every rect and column from its design at 96 DPI,
// the window's DPI and the room its client area has beyond the design size. Plain C++.
#pragma once

#include <array>
#include <string_view>

#include "ui/WindowLayout.h"

namespace layout::history {

// The window at its design size, frame included; it is never made smaller. At 200 % it
// is 1200 x 1000, which a screen of 1280 x 1024 still holds.
inline constexpr Size kDesignOuter = {600, 500};

enum class Kind { kChart, kList, kLabel, kButton };

// How far each edge of a control moves, in thirds of the extra room: left and right of
// the extra width, top and bottom of the extra height.
struct Shares {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ControlPlace {
  Kind kind;
  std::string_view caption;
  Rect design;  // in the client area at 96 DPI and the design size
  Shares follow;
};

// The controls in the order they are made (the Tab order):
//   kChart       the chart: pushes a day, the quota left      12, 12  568 x 164
//   kDays        the days table, newest first                 12, 184 568 x 114
//   kLines       the selected day's lines                     12, 306 568 x 118
//   kSummary     what the 30 days hold, in words               12, 438 404 x 20
//   kOpenFolder  "打开记录文件夹"                              428, 434 152 x 28
// A wider window widens the chart, both tables and the summary, with the button at the
// right end; a taller one gives each of the chart and the two tables a third of the
// room, the summary and the button staying below them.
enum Slot : int { kChart, kDays, kLines, kSummary, kOpenFolder, kSlotCount };

inline constexpr std::array<ControlPlace, kSlotCount> kControls = {{
    {Kind::kChart, "", {12, 12, 580, 176}, {0, 0, 3, 1}},
    {Kind::kList, "", {12, 184, 580, 298}, {0, 1, 3, 2}},
    {Kind::kList, "", {12, 306, 580, 424}, {0, 2, 3, 3}},
    {Kind::kLabel, "", {12, 438, 416, 458}, {0, 3, 3, 3}},
    {Kind::kButton, "打开记录文件夹", {428, 434, 580, 462}, {3, 3, 3, 3}},
}};

struct ColumnPlace {
  std::string_view header;
  int width;  // at 96 DPI and the design size
  bool right;  // figures stand right-aligned
};
// Each table's columns fill its client area beside a vertical scroll bar (568, less
// 2 x 2 for the sunken edge and 17 for the bar, is 547) with two pixels to spare, so
// that scaled one by one they still fit at 120, 144 and 192 DPI.
inline constexpr std::array<ColumnPlace, 6> kDayColumns = {{
    {"日期", 96, false},
    {"提交成功", 86, true},
    {"校验不通过", 96, true},
    {"失败", 70, true},
    {"剩余额度", 96, true},
    {"IndexNow", 100, true},
}};
// The address column takes the table's extra width.
inline constexpr std::array<ColumnPlace, 3> kLineColumns = {{
    {"时间", 140, false},
    {"网址", 285, false},
    {"结果", 120, false},
}};
inline constexpr int kLineUrlColumn = 1;

[[nodiscard]] inline Size MinimumOuter(int dpi) { return ScaleSize(kDesignOuter, dpi); }
// The room a client area of this size has beyond the design's at dpi (never less than
// none); nonClient is the frame and caption's total width and height.
[[nodiscard]] Size ExtraRoom(const Size& client, const Size& nonClient, int dpi);
// Where a control stands at dpi with that much extra room.
[[nodiscard]] Rect PlaceControl(Slot slot, int dpi, const Size& extra);
// A column's width at dpi; the address column of the lines with the extra width too.
[[nodiscard]] int DayColumnWidth(int column, int dpi);
[[nodiscard]] int LineColumnWidth(int column, int dpi, int extraWidth);

}  // namespace layout::history
