// The window's layout arithmetic: today's rects at 96 DPI, every rect the design times
// the scale, the room of a larger window going to the list, the boxes, the fetch button
// and the button row as the layout's rules say, and the columns following the list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/WindowLayout.h"

namespace {

using layout::Rect;
using layout::Size;
using layout::Slot;

struct ScaleCase {
  int value;
  int toDpi;
  int fromDpi;
  int expected;
};

TEST(WindowLayout, ScalingRoundsToTheNearestPixelWithHalvesAwayFromZero) {
  const ScaleCase cases[] = {
      {1, 144, 96, 2},      // 1.5
      {-1, 144, 96, -2},    // -1.5, as a font's negative height
      {3, 120, 96, 4},      // 3.75
      {350, 120, 96, 438},  // 437.5
      {-12, 144, 96, -18},  // the system font's height
      {11, 96, 144, 7},     // 7.33, down to a smaller DPI
      {1, 48, 96, 1},       // 0.5
      {-1, 48, 96, -1},
      {470, 96, 96, 470},
      {220, 0, 96, 220},  // no DPI known: unchanged
      {220, 192, -1, 220},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(layout::ScaleBetween(c.value, c.toDpi, c.fromDpi), c.expected)
        << c.value << " from " << c.fromDpi << " to " << c.toDpi;
  }
}

struct Expected {
  Slot slot;
  Rect rect;
};

// The window as it has always stood at 96 DPI, pixel for pixel.
constexpr Expected kToday[] = {
    {layout::kEndpointLabel, {20, 20, 80, 40}}, {layout::kEndpointEdit, {80, 20, 480, 40}},
    {layout::kSitemapLabel, {20, 44, 80, 64}},  {layout::kSitemapEdit, {80, 44, 380, 64}},
    {layout::kFetchButton, {380, 44, 480, 64}}, {layout::kUrlList, {12, 70, 482, 270}},
    {layout::kStartButton, {42, 280, 194, 312}}, {layout::kDropArea, {208, 280, 264, 328}},
    {layout::kHelpButton, {296, 280, 448, 312}},
};

std::string Show(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(WindowLayout, At96DpiTheWindowIsTodays) {
  EXPECT_EQ(layout::MinimumOuter(96), (Size{500, 350}));
  for (const Expected& e : kToday) {
    EXPECT_EQ(Show(layout::PlaceControl(e.slot, 96, {})), Show(e.rect)) << "slot " << e.slot;
  }
  EXPECT_EQ(layout::ColumnWidth(0, 96, 0), 219);
  EXPECT_EQ(layout::ColumnWidth(1, 96, 0), 100);
  EXPECT_EQ(layout::ColumnWidth(2, 96, 0), 130);
}

TEST(WindowLayout, EveryRectIsTheDesignTimesTheScaleAndNeighboursStillTouch) {
  for (const int dpi : {120, 144, 168, 192, 288}) {
    SCOPED_TRACE(dpi);
    const double scale = dpi / 96.0;
    for (const Expected& e : kToday) {
      const Rect r = layout::PlaceControl(e.slot, dpi, {});
      EXPECT_LE(std::abs(r.left - e.rect.left * scale), 0.5) << "slot " << e.slot;
      EXPECT_LE(std::abs(r.top - e.rect.top * scale), 0.5) << "slot " << e.slot;
      EXPECT_LE(std::abs(r.right - e.rect.right * scale), 0.5) << "slot " << e.slot;
      EXPECT_LE(std::abs(r.bottom - e.rect.bottom * scale), 0.5) << "slot " << e.slot;
    }
    // Controls that meet in the design meet at every scale, with no gap or overlap.
    EXPECT_EQ(layout::PlaceControl(layout::kEndpointLabel, dpi, {}).right,
              layout::PlaceControl(layout::kEndpointEdit, dpi, {}).left);
    EXPECT_EQ(layout::PlaceControl(layout::kSitemapEdit, dpi, {}).right,
              layout::PlaceControl(layout::kFetchButton, dpi, {}).left);
    EXPECT_EQ(layout::PlaceControl(layout::kFetchButton, dpi, {}).right,
              layout::PlaceControl(layout::kEndpointEdit, dpi, {}).right);
    const Size outer = layout::MinimumOuter(dpi);
    EXPECT_LE(std::abs(outer.width - 500 * scale), 0.5);
    EXPECT_LE(std::abs(outer.height - 350 * scale), 0.5);
    EXPECT_LE(std::abs(layout::ColumnWidth(0, dpi, 0) - 219 * scale), 0.5);
    EXPECT_LE(std::abs(layout::ColumnWidth(2, dpi, 0) - 130 * scale), 0.5);
  }
}

struct GrowCase {
  const char* what;
  int dpi;
  Size extra;
  Expected expected[layout::kSlotCount];
};

TEST(WindowLayout, ALargerWindowsRoomGoesWhereTheRulesSay) {
  const GrowCase cases[] = {
      {"1000 x 700 at 96 DPI",
       96,
       {500, 350},
       {
           {layout::kEndpointLabel, {20, 20, 80, 40}},     // stays
           {layout::kEndpointEdit, {80, 20, 980, 40}},     // the width
           {layout::kSitemapLabel, {20, 44, 80, 64}},      // stays
           {layout::kSitemapEdit, {80, 44, 880, 64}},      // the width
           {layout::kFetchButton, {880, 44, 980, 64}},     // at the XML box's right end
           {layout::kUrlList, {12, 70, 982, 620}},         // both ways
           {layout::kStartButton, {292, 630, 444, 662}},   // below the list, centred
           {layout::kDropArea, {458, 630, 514, 678}},      // with them
           {layout::kHelpButton, {546, 630, 698, 662}},
       }},
      {"an odd extra width at 144 DPI",
       144,
       {301, 11},
       {
           {layout::kEndpointLabel, {30, 30, 120, 60}},
           {layout::kEndpointEdit, {120, 30, 1021, 60}},
           {layout::kSitemapLabel, {30, 66, 120, 96}},
           {layout::kSitemapEdit, {120, 66, 871, 96}},
           {layout::kFetchButton, {871, 66, 1021, 96}},
           {layout::kUrlList, {18, 105, 1024, 416}},
           {layout::kStartButton, {213, 431, 441, 479}},
           {layout::kDropArea, {462, 431, 546, 503}},
           {layout::kHelpButton, {594, 431, 822, 479}},
       }},
  };
  for (const GrowCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Expected& e : c.expected) {
      EXPECT_EQ(Show(layout::PlaceControl(e.slot, c.dpi, c.extra)), Show(e.rect)) << "slot " << e.slot;
    }
    EXPECT_EQ(layout::ColumnWidth(0, c.dpi, c.extra.width), layout::Scale(219, c.dpi) + c.extra.width);
    EXPECT_EQ(layout::ColumnWidth(1, c.dpi, c.extra.width), layout::Scale(100, c.dpi));
  }
}

// With IndexNow's column the four columns take, at every scale, exactly the pixels the
// three take without it, so the list that fits three beside its scroll bar fits four;
// the URL column alone takes the extra width, and a column past the last is none.
TEST(WindowLayout, TheFourColumnsTakeWhatTheThreeTakeAtEveryScale) {
  EXPECT_EQ(layout::ColumnCount(false), 3);
  EXPECT_EQ(layout::ColumnCount(true), 4);
  EXPECT_EQ(layout::ColumnHeader(3, true), "IndexNow");
  EXPECT_EQ(layout::ColumnHeader(3, false), "");
  EXPECT_EQ(layout::ColumnHeader(2, true), layout::ColumnHeader(2, false));
  for (const int dpi : {96, 120, 144, 168, 192, 240, 288}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    int three = 0;
    int four = 0;
    for (int column = 0; column < 4; ++column) {
      three += layout::ColumnWidth(column, dpi, 0, false);
      four += layout::ColumnWidth(column, dpi, 0, true);
    }
    EXPECT_EQ(four, three);
    EXPECT_EQ(layout::ColumnWidth(0, dpi, 37, true), layout::ColumnWidth(0, dpi, 0, true) + 37);
    EXPECT_EQ(layout::ColumnWidth(3, dpi, 37, true), layout::ColumnWidth(3, dpi, 0, true));
    EXPECT_EQ(layout::ColumnWidth(4, dpi, 0, true), 0);
  }
  EXPECT_EQ(layout::ColumnWidth(3, 96, 0, true), 110);
}

TEST(WindowLayout, ExtraRoomIsWhatTheClientAreaHasBeyondTheDesign) {
  struct Case {
    Size client;
    Size nonClient;
    int dpi;
    Size expected;
  } const cases[] = {
      {{492, 323}, {8, 27}, 96, {0, 0}},        // the design size with a sizing frame
      {{992, 673}, {8, 27}, 96, {500, 350}},    // 1000 x 700
      {{400, 200}, {8, 27}, 96, {0, 0}},        // smaller (a maximized window on a small screen)
      {{740, 487}, {10, 38}, 144, {0, 0}},      // the design size at 144 DPI
      {{1280, 990}, {10, 38}, 144, {540, 503}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::ExtraRoom(c.client, c.nonClient, c.dpi), c.expected)
        << c.client.width << "x" << c.client.height << " at " << c.dpi;
  }
}

TEST(WindowLayout, TheUrlColumnFollowsTheListKeepingAWidthTheUserSet) {
  EXPECT_EQ(layout::FollowListWidth(220, 470, 970), 720);
  EXPECT_EQ(layout::FollowListWidth(720, 970, 470), 220);  // and back
  EXPECT_EQ(layout::FollowListWidth(90, 470, 570), 190);   // dragged narrower first
  EXPECT_EQ(layout::FollowListWidth(40, 970, 470), 0);     // never below nothing
  EXPECT_EQ(layout::FollowListWidth(220, 470, 470), 220);
}

}  // namespace
