// The history window at the display's scale and at other sizes, worked out here from
// the design's numbers (not from the layout code): its outer size and every control the
// design times the scale, its texts fitting their controls and the tables' columns their
// tables; a resized and a maximized window giving a third of its extra height each to
// the chart and the two tables and its extra width to all of them, the button staying
// at the right end; the design size as the least size; a DPI change laying it out again.
// The suite runs these at 96 DPI; tests/ui/dpi-scales.sh at 120, 144 and 192 DPI.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "harness/ProgramRun.h"
#include "ui/HistoryFixture.h"
#include "ui/ScaleExpectations.h"

namespace {

using testsupport::WindowTextOf;
using uitest::Near;
using uitest::RectText;
using uitest::Scaled;

SIZE DesignOuter(int dpi) { return {Scaled(600, dpi), Scaled(500, dpi)}; }

// A control's design rect at 96 DPI and how far each edge moves, in thirds of the extra
// width (left, right) and height (top, bottom).
struct Rule {
  int id;
  RECT design;
  int left, top, right, bottom;
};
constexpr Rule kRules[] = {
    {HistoryWindow::kIdChart, {12, 12, 580, 176}, 0, 0, 3, 1},
    {HistoryWindow::kIdDays, {12, 184, 580, 298}, 0, 1, 3, 2},
    {HistoryWindow::kIdLines, {12, 306, 580, 424}, 0, 2, 3, 3},
    {HistoryWindow::kIdSummary, {12, 438, 416, 458}, 0, 3, 3, 3},
    {HistoryWindow::kIdOpenFolder, {428, 434, 580, 462}, 3, 3, 3, 3},
};
constexpr int kDayColumns[] = {96, 86, 96, 70, 96, 100};
constexpr int kLineColumns[] = {140, 285, 120};  // the address takes the extra width

RECT Expected(const Rule& rule, int dpi, SIZE extra) {
  return {Scaled(rule.design.left, dpi) + extra.cx * rule.left / 3, Scaled(rule.design.top, dpi) + extra.cy * rule.top / 3,
          Scaled(rule.design.right, dpi) + extra.cx * rule.right / 3,
          Scaled(rule.design.bottom, dpi) + extra.cy * rule.bottom / 3};
}

SIZE ExtraRoom(HWND window, int dpi) {
  RECT outer{}, client{};
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &client);
  const SIZE design = DesignOuter(dpi);
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  return {std::max(0L, client.right - (design.cx - frameWidth)), std::max(0L, client.bottom - (design.cy - frameHeight))};
}

SIZE OuterSize(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// A text's width and height in a control's font, without the blank its last glyph leaves.
SIZE Measure(HWND control, const std::wstring& text) {
  const HDC dc = ::GetDC(control);
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  const HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ABC last{};
  if (!text.empty() && ::GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC > 0) {
    extent.cx -= last.abcC;
  }
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  extent.cy = metrics.tmHeight;
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return extent;
}

class HistoryScale : public uitest::HistoryWindowTest {
 protected:
  void SetUp() override {
    HistoryWindowTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenHistory());
  }
  [[nodiscard]] int Dpi() const { return history_.dpi(); }
  void Resize(int width, int height) {
    ASSERT_TRUE(::SetWindowPos(History(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE));
    uitest::Pump();
  }
  void ExpectControlsFollowTheRules(int dpi, int tolerance) const {
    const SIZE extra = ExtraRoom(History(), dpi);
    for (const Rule& rule : kRules) {
      const RECT expected = Expected(rule, dpi, extra);
      const RECT shown = uitest::ClientRectInParent(HistoryControl(rule.id));
      EXPECT_TRUE(Near(shown, expected, tolerance))
          << "control " << rule.id << " at " << dpi << " DPI with " << extra.cx << " x " << extra.cy
          << " more: " << RectText(shown) << ", expected " << RectText(expected);
    }
    for (int column = 0; column < 6; ++column) {
      EXPECT_NEAR(ListView_GetColumnWidth(Days(), column), Scaled(kDayColumns[column], dpi), tolerance) << column;
    }
    for (int column = 0; column < 3; ++column) {
      EXPECT_NEAR(ListView_GetColumnWidth(Lines(), column),
                  Scaled(kLineColumns[column], dpi) + (column == 1 ? extra.cx : 0), tolerance)
          << column;
    }
  }
  // The columns fit beside the vertical scroll bar of a table of more rows than it shows.
  void ExpectColumnsFit(HWND table, int columns) const {
    RECT client{};
    ::GetClientRect(table, &client);
    int width = 0;
    for (int column = 0; column < columns; ++column) width += ListView_GetColumnWidth(table, column);
    const LONG style = ::GetWindowLongW(table, GWL_STYLE);
    EXPECT_FALSE(style & WS_HSCROLL) << "the table scrolls sideways";
    EXPECT_LE(width, client.right) << "the columns are wider than the table";
  }
};

void ExpectTextsFit(HWND history, int dpi) {
  SCOPED_TRACE(std::to_string(dpi) + " DPI");
  const HWND button = ::GetDlgItem(history, HistoryWindow::kIdOpenFolder);
  RECT client{};
  ::GetClientRect(button, &client);
  const SIZE text = Measure(button, WindowTextOf(button));
  EXPECT_LE(text.cx, client.right) << "the button cuts its caption";
  EXPECT_LE(text.cy, client.bottom);
  const HWND summary = ::GetDlgItem(history, HistoryWindow::kIdSummary);
  ::GetClientRect(summary, &client);
  const SIZE said = Measure(summary, WindowTextOf(summary));
  EXPECT_LE(said.cx, client.right) << "the summary is cut";
  EXPECT_LE(said.cy, client.bottom);
  for (const int id : {HistoryWindow::kIdDays, HistoryWindow::kIdLines}) {
    const HWND table = ::GetDlgItem(history, id);
    const HWND header = ListView_GetHeader(table);
    for (int column = 0; column < Header_GetItemCount(header); ++column) {
      RECT item{};
      ASSERT_TRUE(Header_GetItemRect(header, column, &item));
      wchar_t caption[64] = {};
      HDITEMW info{};
      info.mask = HDI_TEXT;
      info.pszText = caption;
      info.cchTextMax = 64;
      ASSERT_TRUE(Header_GetItem(header, column, &info));
      const SIZE m = Measure(header, caption);
      EXPECT_GE(item.bottom - item.top, m.cy) << "the header is lower than its text";
      EXPECT_LE(m.cx, item.right - item.left) << "column " << column << " of " << id << " cuts its header";
    }
    RECT row{};
    row.left = LVIR_BOUNDS;
    if (::SendMessageW(table, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) {
      EXPECT_GE(row.bottom - row.top, Measure(table, L"2024-03-05").cy) << "the rows are lower than their text";
    }
  }
}

TEST_F(HistoryScale, EveryControlIsTheDesignTimesTheScaleAndItsTextFits) {
  const int dpi = Dpi();
  EXPECT_EQ(dpi, uitest::DisplayDpi());
  wchar_t expected[16] = {};
  if (::GetEnvironmentVariableW(L"QUENLO_EXPECT_DPI", expected, 16) > 0) {
    ASSERT_EQ(dpi, _wtoi(expected)) << "the prefix's LogPixels did not take";
  }
  EXPECT_EQ(OuterSize(History()).cx, DesignOuter(dpi).cx);
  EXPECT_EQ(OuterSize(History()).cy, DesignOuter(dpi).cy);
  ExpectControlsFollowTheRules(dpi, dpi == 96 ? 0 : 1);
  SelectRows(Days(), {0});
  ExpectTextsFit(History(), dpi);
  // The window's font grows with the scale, as the main window's.
  EXPECT_EQ(::SendMessageW(History(), WM_GETFONT, 0, 0), ::SendMessageW(Main(), WM_GETFONT, 0, 0));
  // Over its owner, all of it on the screen.
  RECT r{}, owner{};
  ::GetWindowRect(History(), &r);
  ::GetWindowRect(Main(), &owner);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LE(r.bottom, ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_LE(std::abs((r.left + r.right) / 2 - (owner.left + owner.right) / 2), 1);
}

TEST_F(HistoryScale, AResizedOrMaximizedWindowGivesItsRoomByTheRulesAndShowsMoreRows) {
  const int dpi = Dpi();
  const int daysBefore = ListView_GetCountPerPage(Days());
  const int linesBefore = ListView_GetCountPerPage(Lines());
  const SIZE design = DesignOuter(dpi);
  // Larger by as much as the screen holds (at 200 % the design takes nearly all of it).
  const SIZE larger{std::min(design.cx + 301, static_cast<LONG>(::GetSystemMetrics(SM_CXSCREEN))),
                    std::min(design.cy + 151, static_cast<LONG>(::GetSystemMetrics(SM_CYSCREEN)))};
  ASSERT_GT(larger.cx, design.cx);
  ASSERT_GT(larger.cy, design.cy);
  for (const SIZE size : {larger, SIZE{design.cx + 17, design.cy + 7}}) {
    SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
    Resize(size.cx, size.cy);
    EXPECT_EQ(OuterSize(History()).cx, size.cx);
    EXPECT_EQ(OuterSize(History()).cy, size.cy);
    ExpectControlsFollowTheRules(dpi, 1);
  }
  Resize(larger.cx, larger.cy);
  // Each table's third of the extra height shows more rows once it holds a row or more.
  if ((larger.cy - design.cy) / 3 > Scaled(20, dpi)) {
    EXPECT_GT(ListView_GetCountPerPage(Days()), daysBefore);
    EXPECT_GT(ListView_GetCountPerPage(Lines()), linesBefore);
  }
  Resize(design.cx, design.cy);
  ExpectControlsFollowTheRules(dpi, dpi == 96 ? 0 : 1);

  RECT before{};
  ::GetWindowRect(History(), &before);
  ::ShowWindow(History(), SW_MAXIMIZE);
  uitest::Pump();
  ASSERT_TRUE(::IsZoomed(History()));
  ExpectControlsFollowTheRules(dpi, 1);
  // The tables with a day's rows and more lines than they show: no sideways scrolling.
  SelectRows(Days(), {0});
  ExpectColumnsFit(Days(), 6);
  ExpectColumnsFit(Lines(), 3);
  ::ShowWindow(History(), SW_RESTORE);
  uitest::Pump();
  RECT after{};
  ::GetWindowRect(History(), &after);
  EXPECT_EQ(RectText(after), RectText(before));
  ExpectControlsFollowTheRules(dpi, dpi == 96 ? 0 : 1);
  ExpectColumnsFit(Days(), 6);
  ExpectColumnsFit(Lines(), 3);
}

TEST_F(HistoryScale, TheWindowIsNeverSmallerThanItsDesignAndSizesByItsFrame) {
  const SIZE design = DesignOuter(Dpi());
  MINMAXINFO info{};
  ::SendMessageW(History(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, design.cx);
  EXPECT_EQ(info.ptMinTrackSize.y, design.cy);
  Resize(design.cx - 200, design.cy - 100);
  EXPECT_EQ(OuterSize(History()).cx, design.cx);
  EXPECT_EQ(OuterSize(History()).cy, design.cy);
  const LONG style = ::GetWindowLongW(History(), GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  RECT r{};
  ::GetWindowRect(History(), &r);
  EXPECT_EQ(::SendMessageW(History(), WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.bottom - 2)), HTBOTTOMRIGHT);
}

TEST_F(HistoryScale, ADpiChangeLaysTheWindowOutAgainInTheSuggestedRect) {
  const int dpi = Dpi();
  const int other = dpi < 144 ? 144 : 96;
  for (const int now : {other, dpi}) {
    SCOPED_TRACE(std::to_string(now) + " DPI");
    const RECT suggested = {20, 10, 20 + DesignOuter(now).cx + 30, 10 + DesignOuter(now).cy + 12};
    ::SendMessageW(History(), WM_DPICHANGED, MAKEWPARAM(now, now), reinterpret_cast<LPARAM>(&suggested));
    uitest::Pump();
    EXPECT_EQ(history_.dpi(), now);
    RECT r{};
    ::GetWindowRect(History(), &r);
    EXPECT_EQ(RectText(r), RectText(suggested));
    MINMAXINFO info{};
    ::SendMessageW(History(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.y, DesignOuter(now).cy);
    ExpectControlsFollowTheRules(now, 1);
    ExpectTextsFit(History(), now);
  }
  EXPECT_EQ(::SendMessageW(History(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

}  // namespace
