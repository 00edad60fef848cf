// The real window at the display's scale and at other sizes: every control at the design
// rect times the scale, every text fitting its control, the rows fitting their height;
// a resized and a maximized window giving its room to the list, the boxes and the
// button row; the design size as the least size; a DPI change laying it out again.
// The suite runs these at 96 DPI; tests/ui/dpi-scales.sh runs them again in a prefix
// of its own at 120, 144 and 192 DPI (QUENLO_EXPECT_DPI names the scale it set).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/ProgramRun.h"
#include "ui/ScaleExpectations.h"
#include "ui/UiFixture.h"

namespace {

using testsupport::WindowTextOf;
using uitest::ClientRectInParent;
using uitest::DesignOuter;
using uitest::ExpectedRect;
using uitest::kControlRules;
using uitest::Near;
using uitest::RectText;
using uitest::Scaled;

class WindowScaleTest : public uitest::MainWindowTest {
 protected:
  [[nodiscard]] int Dpi() const { return window_->dpi(); }
  [[nodiscard]] SIZE OuterSize() const {
    RECT r{};
    ::GetWindowRect(Main(), &r);
    return {r.right - r.left, r.bottom - r.top};
  }
  // Every control where the rules put it at dpi with the window's extra room.
  void ExpectControlsFollowTheRules(int dpi, int tolerance) const {
    const SIZE extra = uitest::ExtraRoomOf(Main(), dpi);
    for (const uitest::ControlRule& rule : kControlRules) {
      const RECT expected = ExpectedRect(rule, dpi, extra);
      const RECT shown = ClientRectInParent(Control(rule.id));
      EXPECT_TRUE(Near(shown, expected, tolerance))
          << "control " << rule.id << " at " << dpi << " DPI with " << extra.cx << " x " << extra.cy
          << " more: " << RectText(shown) << ", expected " << RectText(expected);
    }
    const HWND list = Control(MainWindow::kIdUrlList);
    EXPECT_NEAR(ListView_GetColumnWidth(list, 0), Scaled(219, dpi) + extra.cx, tolerance);
    EXPECT_NEAR(ListView_GetColumnWidth(list, 1), Scaled(100, dpi), tolerance);
    EXPECT_NEAR(ListView_GetColumnWidth(list, 2), Scaled(130, dpi), tolerance);
  }
  void Resize(int width, int height) {
    ASSERT_TRUE(::SetWindowPos(Main(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE));
    uitest::Pump();
  }
  [[nodiscard]] int RowsInSight() const { return ListView_GetCountPerPage(Control(MainWindow::kIdUrlList)); }
};

struct Measured {
  SIZE extent{};
  int drawnWidth = 0;  // the extent without the blank the last glyph leaves on its right
  TEXTMETRICW metrics{};
};

// A text as the control's own font draws it. A full-width colon ends the labels: the
// right half of its cell is blank, so a label's width cuts nothing of it that shows.
Measured Measure(HWND control, const std::wstring& text) {
  Measured m;
  const HDC dc = ::GetDC(control);
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  const HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &m.extent);
  m.drawnWidth = m.extent.cx;
  ABC last{};
  if (!text.empty() && ::GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC > 0) {
    m.drawnWidth -= last.abcC;
  }
  ::GetTextMetricsW(dc, &m.metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return m;
}

SIZE ClientSizeOf(HWND control) {
  RECT r{};
  ::GetClientRect(control, &r);
  return {r.right, r.bottom};
}

// Every label's and button's text fits its control, the boxes' text height fits theirs,
// and the list's rows and header fit their text.
void ExpectTextsFit(HWND main, int dpi) {
  SCOPED_TRACE(std::to_string(dpi) + " DPI");
  for (const int id : {MainWindow::kIdEndpointLabel, MainWindow::kIdSitemapLabel, MainWindow::kIdFetchButton,
                       MainWindow::kIdStartButton, MainWindow::kIdHelpButton}) {
    const HWND control = ::GetDlgItem(main, id);
    const std::wstring text = WindowTextOf(control);
    const Measured m = Measure(control, text);
    const SIZE client = ClientSizeOf(control);
    EXPECT_LE(m.drawnWidth, client.cx) << "control " << id << " cuts its text (" << m.extent.cx << " with the blank)";
    EXPECT_LE(m.metrics.tmHeight, client.cy) << "control " << id << " cuts its text's height";
  }
  for (const int id : {MainWindow::kIdEndpointEdit, MainWindow::kIdSitemapEdit}) {
    const HWND box = ::GetDlgItem(main, id);
    EXPECT_LE(Measure(box, L"http://例子.quenlo.test/").metrics.tmHeight, ClientSizeOf(box).cy)
        << "box " << id << " cuts its text at the bottom";
  }
  const HWND list = ::GetDlgItem(main, MainWindow::kIdUrlList);
  const Measured listText = Measure(list, L"https://www.mipengine.org/");
  RECT row{};
  row.left = LVIR_BOUNDS;
  ASSERT_TRUE(::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
  EXPECT_GE(row.bottom - row.top, listText.metrics.tmHeight) << "the rows are lower than their text";
  const HWND header = ListView_GetHeader(list);
  for (int column = 0; column < 3; ++column) {
    RECT item{};
    ASSERT_TRUE(Header_GetItemRect(header, column, &item));
    wchar_t caption[64] = {};
    HDITEMW info{};
    info.mask = HDI_TEXT;
    info.pszText = caption;
    info.cchTextMax = 64;
    ASSERT_TRUE(Header_GetItem(header, column, &info));
    const Measured m = Measure(header, caption);
    EXPECT_GE(item.bottom - item.top, m.metrics.tmHeight) << "the header is lower than its text";
    EXPECT_LE(m.drawnWidth, item.right - item.left) << "column " << column << " cuts its header";
  }
}

TEST_F(WindowScaleTest, EveryControlIsTheDesignTimesTheScaleAndItsTextFits) {
  const int dpi = Dpi();
  EXPECT_EQ(dpi, uitest::DisplayDpi());
  wchar_t expected[16] = {};
  if (::GetEnvironmentVariableW(L"QUENLO_EXPECT_DPI", expected, 16) > 0) {
    ASSERT_EQ(dpi, _wtoi(expected)) << "the prefix's LogPixels did not take";
  }
  const SIZE outer = OuterSize();
  EXPECT_EQ(outer.cx, DesignOuter(dpi).cx);
  EXPECT_EQ(outer.cy, DesignOuter(dpi).cy);
  EXPECT_EQ(uitest::ExtraRoomOf(Main(), dpi).cx, 0);
  ExpectControlsFollowTheRules(dpi, dpi == 96 ? 0 : 1);
  ExpectTextsFit(Main(), dpi);
  // The font grows with the scale (the system's at 96 DPI is 11 to 13 pixels high).
  LOGFONTW font{};
  ASSERT_TRUE(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Main(), WM_GETFONT, 0, 0)), sizeof font, &font));
  EXPECT_GE(std::abs(font.lfHeight), Scaled(11, dpi));
  EXPECT_LE(std::abs(font.lfHeight), Scaled(13, dpi));
}

TEST_F(WindowScaleTest, AResizedWindowGivesItsRoomToTheListTheBoxesAndTheButtonRow) {
  const int dpi = Dpi();
  const int rowsBefore = RowsInSight();
  const SIZE design = DesignOuter(dpi);
  // 1000 x 700 (the design size itself at 192 DPI), and more than the design size at any DPI.
  for (const SIZE size : {SIZE{std::max(1000L, design.cx), std::max(700L, design.cy)},
                          SIZE{design.cx + 261, design.cy + 181}}) {
    SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
    Resize(size.cx, size.cy);
    const SIZE outer = OuterSize();
    EXPECT_EQ(outer.cx, size.cx);
    EXPECT_EQ(outer.cy, size.cy);
    ExpectControlsFollowTheRules(dpi, 1);
    if (size.cy > design.cy) {
      EXPECT_GT(RowsInSight(), rowsBefore) << "the list shows no more rows";
    }
  }
  // Back at the design size the window is as it was made.
  Resize(design.cx, design.cy);
  ExpectControlsFollowTheRules(dpi, dpi == 96 ? 0 : 1);
  EXPECT_EQ(RowsInSight(), rowsBefore);
}

TEST_F(WindowScaleTest, MaximizedTheListShowsMoreRowsAndRestoredAllIsAsBefore) {
  const int dpi = Dpi();
  const int rowsBefore = RowsInSight();
  RECT before{};
  ::GetWindowRect(Main(), &before);
  ::ShowWindow(Main(), SW_MAXIMIZE);
  uitest::Pump();
  ASSERT_TRUE(::IsZoomed(Main()));
  RECT client{};
  ::GetClientRect(Main(), &client);
  EXPECT_GT(client.right, DesignOuter(dpi).cx - 40);
  ExpectControlsFollowTheRules(dpi, 1);
  EXPECT_GT(RowsInSight(), rowsBefore);

  ::ShowWindow(Main(), SW_RESTORE);
  uitest::Pump();
  RECT after{};
  ::GetWindowRect(Main(), &after);
  EXPECT_EQ(RectText(after), RectText(before));
  ExpectControlsFollowTheRules(dpi, dpi == 96 ? 0 : 1);
  EXPECT_EQ(RowsInSight(), rowsBefore);
}

// The columns fit the list's client area, beside the vertical scroll bar of a list with
// more rows than it shows too: the list never scrolls sideways for a few pixels.
TEST_F(WindowScaleTest, TheColumnsFitTheListBesideItsScrollBar) {
  const HWND list = Control(MainWindow::kIdUrlList);
  auto expectFits = [&](const std::string& what, bool rowsScroll) {
    SCOPED_TRACE(what + " at " + std::to_string(Dpi()) + " DPI");
    const LONG style = ::GetWindowLongW(list, GWL_STYLE);
    EXPECT_EQ((style & WS_VSCROLL) != 0, rowsScroll);
    EXPECT_FALSE(style & WS_HSCROLL) << "the list scrolls sideways";
    RECT client{};
    ::GetClientRect(list, &client);
    int columns = 0;
    for (int column = 0; column < 3; ++column) columns += ListView_GetColumnWidth(list, column);
    EXPECT_LE(columns, client.right);
  };
  expectFits("the sample row", false);
  Rows().Clear();
  for (int i = 0; i < 200; ++i) Rows().InsertRow(i, uitest::Numbered("https://www.mipengine.org/page-", i));
  uitest::Pump();
  expectFits("200 rows", true);
  ::ShowWindow(Main(), SW_MAXIMIZE);
  uitest::Pump();
  expectFits("200 rows maximized", true);
  ::ShowWindow(Main(), SW_RESTORE);
  uitest::Pump();
  expectFits("200 rows restored", true);
}

// IndexNow's column at the window's scale: four columns of the design's widths times
// the scale filling the list beside its scroll bar (no horizontal one, with 200 rows,
// maximized and restored too); taken away, the three are back at their own widths.
TEST_F(WindowScaleTest, TheIndexNowColumnFitsBesideTheScrollBarAndGoesAgain) {
  const int dpi = Dpi();
  const HWND list = Control(MainWindow::kIdUrlList);
  const HWND header = ListView_GetHeader(list);
  Rows().Clear();
  for (int i = 0; i < 200; ++i) Rows().InsertRow(i, uitest::Numbered("https://www.mipengine.org/page-", i));
  window_->ShowIndexNowColumn(true);
  uitest::Pump();
  auto expectFour = [&](const std::string& what) {
    SCOPED_TRACE(what + " at " + std::to_string(dpi) + " DPI");
    ASSERT_EQ(Header_GetItemCount(header), 4);
    wchar_t caption[32] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = caption;
    item.cchTextMax = 32;
    ASSERT_TRUE(Header_GetItem(header, 3, &item));
    EXPECT_STREQ(caption, L"IndexNow");
    const SIZE extra = uitest::ExtraRoomOf(Main(), dpi);
    const int tolerance = dpi == 96 ? 0 : 1;
    EXPECT_NEAR(ListView_GetColumnWidth(list, 0), Scaled(159, dpi) + extra.cx, tolerance);
    EXPECT_NEAR(ListView_GetColumnWidth(list, 1), Scaled(80, dpi), tolerance);
    EXPECT_NEAR(ListView_GetColumnWidth(list, 2), Scaled(100, dpi), tolerance);
    EXPECT_NEAR(ListView_GetColumnWidth(list, 3), Scaled(110, dpi), tolerance);
    const LONG style = ::GetWindowLongW(list, GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_HSCROLL) << "the list scrolls sideways";
    RECT client{};
    ::GetClientRect(list, &client);
    int columns = 0;
    for (int column = 0; column < 4; ++column) columns += ListView_GetColumnWidth(list, column);
    EXPECT_LE(columns, client.right);
  };
  expectFour("the design size");
  ::ShowWindow(Main(), SW_MAXIMIZE);
  uitest::Pump();
  expectFour("maximized");
  ::ShowWindow(Main(), SW_RESTORE);
  uitest::Pump();
  expectFour("restored");

  window_->ShowIndexNowColumn(false);
  uitest::Pump();
  EXPECT_EQ(Header_GetItemCount(header), 3);
  ExpectControlsFollowTheRules(dpi, dpi == 96 ? 0 : 1);
  EXPECT_FALSE(::GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(WindowScaleTest, TheWindowIsNeverSmallerThanItsDesign) {
  const SIZE design = DesignOuter(Dpi());
  MINMAXINFO info{};
  ::SendMessageW(Main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, design.cx);
  EXPECT_EQ(info.ptMinTrackSize.y, design.cy);
  Resize(design.cx - 200, design.cy - 100);
  EXPECT_EQ(OuterSize().cx, design.cx);
  EXPECT_EQ(OuterSize().cy, design.cy);
  Resize(design.cx + 50, 10);
  EXPECT_EQ(OuterSize().cx, design.cx + 50);
  EXPECT_EQ(OuterSize().cy, design.cy);
}

TEST_F(WindowScaleTest, ItsEdgesAndCornersSizeItAndItsCaptionMaximizesIt) {
  RECT r{};
  ASSERT_TRUE(::GetWindowRect(Main(), &r));
  const int midX = (r.left + r.right) / 2;
  const int midY = (r.top + r.bottom) / 2;
  struct Spot {
    POINT at;
    LRESULT hit;
  } const spots[] = {
      {{r.left + 1, midY}, HTLEFT},          {{r.right - 2, midY}, HTRIGHT},
      {{midX, r.bottom - 2}, HTBOTTOM},      {{midX, r.top + 1}, HTTOP},
      {{r.left + 1, r.top + 1}, HTTOPLEFT},  {{r.right - 2, r.bottom - 2}, HTBOTTOMRIGHT},
      {{midX, r.top + ::GetSystemMetrics(SM_CYSIZEFRAME) + 4}, HTCAPTION},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(::SendMessageW(Main(), WM_NCHITTEST, 0, MAKELPARAM(s.at.x, s.at.y)), s.hit) << s.at.x << "," << s.at.y;
  }
  const LONG style = ::GetWindowLongW(Main(), GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  // The maximize and restore commands, which the caption's button and menu give.
  ::SendMessageW(Main(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  uitest::Pump();
  EXPECT_TRUE(::IsZoomed(Main()));
  ::SendMessageW(Main(), WM_SYSCOMMAND, SC_RESTORE, 0);
  uitest::Pump();
  EXPECT_FALSE(::IsZoomed(Main()));
}

TEST_F(WindowScaleTest, ADpiChangeLaysTheWindowOutAgainInTheSuggestedRect) {
  const int dpi = Dpi();
  const HWND edit = Control(MainWindow::kIdEndpointEdit);
  const int textHeightBefore = Measure(edit, L"x").metrics.tmHeight;
  RECT before{};
  ::GetWindowRect(Main(), &before);
  // To a monitor of another scale and back: 96 <-> 144, or 144 and more -> 96.
  const int other = dpi < 144 ? 144 : 96;
  for (const int now : {other, dpi}) {
    SCOPED_TRACE(std::to_string(now) + " DPI");
    const RECT suggested = {40, 30, 40 + DesignOuter(now).cx + 20, 30 + DesignOuter(now).cy + 10};
    ::SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(now, now), reinterpret_cast<LPARAM>(&suggested));
    uitest::Pump();
    EXPECT_EQ(window_->dpi(), now);
    RECT r{};
    ::GetWindowRect(Main(), &r);
    EXPECT_EQ(RectText(r), RectText(suggested));
    MINMAXINFO info{};
    ::SendMessageW(Main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, DesignOuter(now).cx);
    ExpectControlsFollowTheRules(now, 1);
    ExpectTextsFit(Main(), now);
    const int textHeight = Measure(edit, L"x").metrics.tmHeight;
    if (now > dpi) {
      EXPECT_GT(textHeight, textHeightBefore);
    } else if (now < dpi) {
      EXPECT_LT(textHeight, textHeightBefore);
    }
  }
  // Back at its own DPI the window uses the system's font again.
  EXPECT_EQ(::SendMessageW(Main(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT)));
  EXPECT_EQ(Measure(edit, L"x").metrics.tmHeight, textHeightBefore);
}

}  // namespace
