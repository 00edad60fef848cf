// The history window skinned by the carried kit as the program skins it (the kit
// attached to the main window, the history window made later on the same thread), read
// from its own pixels as the screen shows it: every control in the skin's colours after
// each size change a user makes with the real pointer (maximized and restored by the
// caption's button, its corner dragged larger and smaller); the chart's bars where the
// days say, as high as their pushes; the quota's markers over the days that knew it.
// The captures are left in build/tests/ui/paint/ (96dpi-history-shown.png and so on),
// the window's screenshots at each DPI. Each case runs in a desktop of its own, as the
// main window's paint cases do; tests/ui/dpi-scales.sh runs them at 120, 144 and 192 DPI.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/DesktopCase.h"
#include "harness/NamedLock.h"
#include "harness/TestSupport.h"
#include "memmodule/SkinAttach.h"
#include "skinkit/SkinFormat.h"
#include "ui/HistoryChartLayout.h"
#include "ui/HistoryFixture.h"
#include "ui/PointerHand.h"
#include "ui/ScaleExpectations.h"
#include "ui/WindowShot.h"

namespace {

using uitest::CarriedColours;
using uitest::Kit;
using uitest::PixelIs;
using uitest::Scaled;
using uitest::WindowShot;

class HistoryPaint : public uitest::HistoryWindowTest {
 protected:
  MainWindowHandlers Handlers() override {
    MainWindowHandlers handlers = HistoryWindowTest::Handlers();
    handlers.onCreated = [](MainWindow& window) {
      window.RegisterDropTarget();
      AttachSkin(Kit());
    };
    return handlers;
  }
  void SetUp() override {
    if (!testsupport::InCaseDesktop()) return;  // the case runs itself again inside one
    pointer_.emplace();
    ASSERT_TRUE(pointer_->held());
    if (!Kit().GetHandle()) LoadSkinKit(Kit());
    ASSERT_NE(Kit().GetHandle(), 0u);
    HistoryWindowTest::SetUp();
    ASSERT_NE(::GetPropW(Main(), L"QuenloSkin.Kind"), nullptr) << "the kit did not skin the main window";
    ASSERT_NO_FATAL_FAILURE(OpenHistory());
    ::GetCursorPos(&pointerWas_);
    // The pointer rests on the caption, away from every button, which it would make hot.
    const std::optional<POINT> caption = uitest::PartOfCaption(History(), HTCAPTION);
    ASSERT_TRUE(caption);
    uitest::Send({uitest::MoveTo(*caption)});
  }
  void TearDown() override {
    if (!testsupport::InCaseDesktop()) return;
    if (pointer_ && pointer_->held()) ::SetCursorPos(pointerWas_.x, pointerWas_.y);
    HistoryWindowTest::TearDown();
  }
  [[nodiscard]] int Dpi() const { return history_.dpi(); }

  // Captures the window once every message is handled and keeps it as a PNG.
  WindowShot Capture(const std::string& step) {
    uitest::Pump();
    WindowShot shot(History());
    const std::wstring folder = testsupport::BuildPath(L"tests\\ui\\paint");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring name = std::to_wstring(Dpi()) + L"dpi-history-";
    for (const char c : step) name += c == ' ' ? L'-' : static_cast<wchar_t>(c);
    EXPECT_TRUE(shot.SavePng(folder + L"\\" + name + L".png")) << "could not save the capture";
    return shot;
  }

  // Every control as the skin paints it, at the place the layout gave it.
  void ExpectPaintedAfter(const std::string& step) {
    SCOPED_TRACE(step + " at " + std::to_string(Dpi()) + " DPI");
    const WindowShot shot = Capture(step);
    const int dpi = Dpi();
    const HWND button = HistoryControl(HistoryWindow::kIdOpenFolder);
    RECT r{};
    ::GetClientRect(button, &r);
    const COLORREF face = uitest::ButtonFace(button, skin_);
    for (const POINT p : {POINT{2, 2}, POINT{r.right - 3, 2}, POINT{2, r.bottom - 3}, POINT{r.right - 3, r.bottom - 3}}) {
      EXPECT_TRUE(PixelIs(shot, button, p.x, p.y, face, "the face"));
    }
    EXPECT_TRUE(PixelIs(shot, button, r.right / 2, 0, skin_.value[skin::kButtonBorder], "the border"));
    int captionPixels = 0;
    for (int x = 2; x < r.right - 2; ++x) {
      if (shot.At(button, x, r.bottom / 2) != face) ++captionPixels;
    }
    EXPECT_GT(captionPixels, 0) << "the button shows no caption";
    for (const HWND table : {Days(), Lines()}) {
      RECT client{};
      ::GetClientRect(table, &client);
      EXPECT_TRUE(PixelIs(shot, table, client.right - 3, client.bottom - 3, skin_.value[skin::kListBack], "the table"));
      const HWND header = ListView_GetHeader(table);
      RECT bar{};
      ::GetClientRect(header, &bar);
      EXPECT_TRUE(PixelIs(shot, header, bar.right - Scaled(4, dpi), 1, skin_.value[skin::kHeaderBack], "the header"));
    }
    // The chart's background at its four corners, the summary's and the window's own.
    const COLORREF back = skin_.value[skin::kWindowBack];
    const HWND chart = HistoryControl(HistoryWindow::kIdChart);
    RECT area{};
    ::GetClientRect(chart, &area);
    for (const POINT p : {POINT{1, 1}, POINT{area.right - 2, 1}, POINT{1, area.bottom - 2},
                          POINT{area.right - 2, area.bottom - 2}}) {
      EXPECT_TRUE(PixelIs(shot, chart, p.x, p.y, back, "the chart"));
    }
    const HWND summary = HistoryControl(HistoryWindow::kIdSummary);
    ::GetClientRect(summary, &area);
    EXPECT_TRUE(PixelIs(shot, summary, area.right - 2, 1, back, "the summary"));
    ::GetClientRect(History(), &area);
    EXPECT_TRUE(PixelIs(shot, History(), Scaled(4, dpi), Scaled(4, dpi), back, "the background"));
    EXPECT_TRUE(
        PixelIs(shot, History(), area.right - Scaled(4, dpi), area.bottom - Scaled(4, dpi), back, "the background"));
  }

  skin::Colours skin_ = CarriedColours();
  std::optional<testsupport::PointerLock> pointer_;
  POINT pointerWas_{};
};

TEST_F(HistoryPaint, EveryControlIsPaintedAfterEachSizeChange) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"HistoryPaint.EveryControlIsPaintedAfterEachSizeChange");
    return;
  }
  EXPECT_NE(::GetPropW(History(), L"QuenloSkin.Kind"), nullptr) << "the kit did not skin the history window";
  // A day selected, so its lines show too.
  SelectRows(Days(), {0});
  ExpectPaintedAfter("shown");
  const SIZE normal = uitest::OuterSize(History());
  // Twice the step across and down, from the desktop's corner, within the screen (at
  // 200 % the window takes nearly all of a 1280 x 1024 one).
  const int room = std::min(::GetSystemMetrics(SM_CXSCREEN) - normal.cx, ::GetSystemMetrics(SM_CYSCREEN) - normal.cy);
  const int drag = std::min(Scaled(40, Dpi()), room / 2 - 2);
  ASSERT_GT(drag, 0) << "the screen has no room to drag the window larger";
  struct Change {
    std::string step;
    std::function<testing::AssertionResult()> make;
    bool zoomed;
  } const changes[] = {
      {"maximized", [&] { return uitest::PressCaptionButton(History()); }, true},
      {"restored", [&] { return uitest::PressCaptionButton(History()); }, false},
      {"dragged larger",
       [&] {
         ::SetWindowPos(History(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         return uitest::DragCorner(History(), drag);
       },
       false},
      {"dragged smaller", [&] { return uitest::DragCorner(History(), -drag); }, false},
  };
  for (const Change& change : changes) {
    ASSERT_TRUE(change.make()) << change.step;
    ASSERT_EQ(::IsZoomed(History()) != FALSE, change.zoomed) << change.step;
    ExpectPaintedAfter(change.step);
  }
  EXPECT_EQ(uitest::OuterSize(History()).cx, normal.cx);
  EXPECT_EQ(uitest::OuterSize(History()).cy, normal.cy);
}

// A run of columns of the chart that hold a colour, and its rows.
struct ColourRun {
  int left = 0;
  int right = 0;  // past the last column
  int top = 0;    // the topmost row of the colour in the run's middle column
  int bottom = 0;  // past the lowest one
  [[nodiscard]] int middle() const { return (left + right) / 2; }
};

// The runs of columns in which at least `least` pixels have the colour, left to right.
std::vector<ColourRun> ColumnsOf(const WindowShot& shot, HWND chart, COLORREF colour, int least) {
  RECT r{};
  ::GetClientRect(chart, &r);
  std::vector<ColourRun> runs;
  bool inRun = false;
  for (int x = 0; x <= r.right; ++x) {
    int count = 0;
    for (int y = 0; x < r.right && y < r.bottom; ++y) count += shot.At(chart, x, y) == colour ? 1 : 0;
    if (count >= least && !inRun) runs.push_back({x, x, 0, 0});
    inRun = count >= least;
    if (inRun) runs.back().right = x + 1;
  }
  for (ColourRun& run : runs) {
    run.top = r.bottom;
    for (int y = 0; y < r.bottom; ++y) {
      if (shot.At(chart, run.middle(), y) != colour) continue;
      run.top = std::min(run.top, y);
      run.bottom = y + 1;
    }
  }
  return runs;
}

// The chart's bars stand in the columns of their days, oldest left, as high as their
// pushes against the largest day's; the quota's markers over the days that knew it,
// higher for a larger quota left.
TEST_F(HistoryPaint, TheBarsStandWhereTheDaysSayAndTheQuotaOverTheDaysThatKnewIt) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"HistoryPaint.TheBarsStandWhereTheDaysSayAndTheQuotaOverTheDaysThatKnewIt");
    return;
  }
  const HWND chart = HistoryControl(HistoryWindow::kIdChart);
  RECT area{};
  ::GetClientRect(chart, &area);
  const WindowShot shot = Capture("chart");
  // The days with pushes, by date, and their columns counted from 5 February.
  struct Bar {
    int column;
    int pushed;
  } const bars[] = {{1, 20}, {24, 5}, {25, 25}, {28, 10}, {29, 40}};
  const std::vector<ColourRun> seen = ColumnsOf(shot, chart, HistoryChart::kBarColour, 1);
  ASSERT_EQ(seen.size(), std::size(bars)) << "one bar for each day with pushes, none for the others";
  const double pitch = static_cast<double>(seen.back().middle() - seen.front().middle()) / (29 - 1);
  EXPECT_NEAR(pitch, area.right / 30.0, area.right / 30.0 * 0.1) << "the 30 days do not share the chart's width";
  // Day 1's column is the second of 30 across the chart.
  EXPECT_GT(seen.front().left, 0);
  EXPECT_LT(seen.front().middle(), pitch * 2);
  const int tallest = seen.back().bottom - seen.back().top;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("the bar of column " + std::to_string(bars[i].column));
    EXPECT_NEAR(seen[i].middle(), seen.front().middle() + (bars[i].column - 1) * pitch, 1.5);
    EXPECT_EQ(seen[i].bottom, seen.back().bottom) << "the bars do not stand on one base line";
    EXPECT_NEAR(seen[i].bottom - seen[i].top, tallest * bars[i].pushed / 40.0, 1.5);
  }

  // Markers: columns with more of the quota's colour than the line drawn through them.
  struct Marker {
    int column;
    long long remain;
  } const markers[] = {{1, 200}, {24, 495}, {28, 350}, {29, 100}};
  const std::vector<ColourRun> marks = ColumnsOf(shot, chart, HistoryChart::kQuotaColour, Scaled(5, Dpi()));
  ASSERT_EQ(marks.size(), std::size(markers));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    SCOPED_TRACE("the marker of column " + std::to_string(markers[i].column));
    EXPECT_NEAR(marks[i].middle(), seen.front().middle() + (markers[i].column - 1) * pitch, 1.5);
    EXPECT_LT(marks[i].bottom, seen.back().top) << "the marker is not above the bars";
  }
  // A larger quota left stands higher: 495 over 350 over 200 over 100.
  EXPECT_LT(marks[1].top, marks[2].top);
  EXPECT_LT(marks[2].top, marks[0].top);
  EXPECT_LT(marks[0].top, marks[3].top);
  // The largest day's bar takes the bars' whole band: its top comes up to just under the
  // quota's band, whose lowest marker (100 of 495) stands near that band's foot.
  EXPECT_GT(seen.back().top, marks[3].bottom);
  EXPECT_LE(seen.back().top - marks[3].bottom, Scaled(12, Dpi())) << "the largest day's bar is short of its band";
}

}  // namespace
