// The main window's layout table and the arithmetic that turns it into pixels: every
// size of the window (its outer size, each control's rect, the list's columns) is
// computed here from its design value at 96 DPI, the window's DPI and the room the
// client area has beyond the design size. Plain C++, so it is tested natively.
#pragma once

#include <array>
#include <string_view>

namespace layout {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  [[nodiscard]] constexpr int width() const { return right - left; }
  [[nodiscard]] constexpr int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The design is drawn at this DPI: at it every size is the design's own.
inline constexpr int kDesignDpi = 96;
// The window at its design size, frame included; it is never made smaller.
inline constexpr Size kDesignOuter = {500, 350};

// How a control follows the room the client area has beyond the design's.
enum class Follow {
  kStays,             // keeps its place and size
  kWidens,            // its right edge takes the extra width
  kMovesRight,        // moves by the extra width
  kFills,             // takes the extra width and height
  kMovesDownCentred,  // moves by the extra height, and by half the extra width
};

enum class Kind { kLabel, kEdit, kButton, kList, kDropArea };

struct ControlPlace {
  Kind kind;
  std::string_view caption;
  Rect design;  // in the client area at 96 DPI and the design size
  Follow follow;
};

// The controls in the order they are made (the Tab order), with each one's name in
// the window's design:
//   kEndpointLabel  透明标签1        "接口地址："     20, 20   60 x 20
//   kEndpointEdit   编辑框_接口地址   push endpoint    80, 20  400 x 20
//   kSitemapLabel   透明标签2        "XML 地址："     20, 44   60 x 20
//   kSitemapEdit    编辑框_XML地址    sitemap          80, 44  300 x 20
//   kFetchButton    按钮2            "获取数据"      380, 44  100 x 20
//   kUrlList        超级列表框1       URL list         12, 70  470 x 200
//   kStartButton    按钮1            "启动"           42, 280 152 x 32
//   kDropArea       拖放对象1        drop component  208, 280  56 x 48
//   kHelpButton     按钮3            "说明"          296, 280 152 x 32
// The boxes take a wider window's width with the fetch button at the XML box's right
// end; the list takes the room in both directions; the buttons and the drop component
// stay below it as one group, centred under it as it widens.
enum Slot : int {
  kEndpointLabel,
  kEndpointEdit,
  kSitemapLabel,
  kSitemapEdit,
  kFetchButton,
  kUrlList,
  kStartButton,
  kDropArea,
  kHelpButton,
  kSlotCount
};

inline constexpr std::array<ControlPlace, kSlotCount> kControls = {{
    {Kind::kLabel, "接口地址：", {20, 20, 80, 40}, Follow::kStays},
    {Kind::kEdit, "", {80, 20, 480, 40}, Follow::kWidens},
    {Kind::kLabel, "XML 地址：", {20, 44, 80, 64}, Follow::kStays},
    {Kind::kEdit, "", {80, 44, 380, 64}, Follow::kWidens},
    {Kind::kButton, "获取数据", {380, 44, 480, 64}, Follow::kMovesRight},
    {Kind::kList, "", {12, 70, 482, 270}, Follow::kFills},
    {Kind::kButton, "启动", {42, 280, 194, 312}, Follow::kMovesDownCentred},
    {Kind::kDropArea, "", {208, 280, 264, 328}, Follow::kMovesDownCentred},
    {Kind::kButton, "说明", {296, 280, 448, 312}, Follow::kMovesDownCentred},
}};

struct ColumnPlace {
  std::string_view header;
  int width;  // at 96 DPI and the design size; the URL column takes the list's extra width
};
// Together the columns fill the list's client area beside a vertical scroll bar at the
// design size (470, less 2 x 2 for the list's sunken edge and 17 for the bar: 449), so a
// list of more rows than it shows needs no horizontal scroll bar. Scaled one by one they
// still fit beside the scaled bar at 120, 144 and 192 DPI (the scale cases look).
inline constexpr std::array<ColumnPlace, 3> kColumns = {{{"URL地址", 219}, {"校验结果", 100}, {"返回数据", 130}}};
// While IndexNow is on the list has a fourth column, and the four share the same 449
// pixels (each sum, scaled one by one, is the three columns' sum at every scale the
// scale cases look at), so the list still needs no horizontal scroll bar. The long
// texts of the narrower columns show whole in the cells' tips.
inline constexpr std::array<ColumnPlace, 4> kColumnsWithIndexNow = {
    {{"URL地址", 159}, {"校验结果", 80}, {"返回数据", 100}, {"IndexNow", 110}}};

// value (pixels at fromDpi) at toDpi, rounded to the nearest pixel, halves away from
// zero, as the platform's MulDiv rounds. A DPI of 0 or less leaves the value as it is.
[[nodiscard]] int ScaleBetween(int value, int toDpi, int fromDpi);
// A design value at dpi.
[[nodiscard]] inline int Scale(int value, int dpi) { return ScaleBetween(value, dpi, kDesignDpi); }
// Each edge on its own, so that controls that touch in the design touch at every scale.
[[nodiscard]] Rect ScaleRect(const Rect& design, int dpi);
[[nodiscard]] Size ScaleSize(const Size& design, int dpi);

// The smallest outer size at dpi: the design size.
[[nodiscard]] inline Size MinimumOuter(int dpi) { return ScaleSize(kDesignOuter, dpi); }
// The room a client area of this size has beyond the one a window of the outer size
// has, never less than none; nonClient is the frame and caption's total width and height.
[[nodiscard]] Size RoomBeyond(const Size& outer, const Size& client, const Size& nonClient);
// The room a client area of this size has beyond the design's at dpi, never less than
// none; nonClient is the frame and caption's total width and height at dpi.
[[nodiscard]] inline Size ExtraRoom(const Size& client, const Size& nonClient, int dpi) {
  return RoomBeyond(MinimumOuter(dpi), client, nonClient);
}

// Where a control stands at dpi with that much extra room.
[[nodiscard]] Rect PlaceControl(Slot slot, int dpi, const Size& extra);
// How many columns the list has, with or without IndexNow's.
[[nodiscard]] int ColumnCount(bool indexNow);
// A column's header text.
[[nodiscard]] std::string_view ColumnHeader(int column, bool indexNow);
// A column's width as the layout makes it at dpi with that much extra width.
[[nodiscard]] int ColumnWidth(int column, int dpi, int extraWidth, bool indexNow = false);
// The URL column when the list's width changes from before to now: it takes the whole
// change, so widths the user set by dragging are kept; never below zero.
[[nodiscard]] int FollowListWidth(int columnWidth, int listWidthBefore, int listWidthNow);

}  // namespace layout
