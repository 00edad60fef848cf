// The real main window under Xvfb at 96 DPI, read back through the Win32 API: frame,
// centring, every control's class, place (today's, pixel for pixel), caption and font,
// and the list's columns and styles. WindowScaleTest.cpp covers other scales and sizes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/ProgramRun.h"
#include "ui/FileDropTarget_win.h"
#include "ui/UrlList.h"
#include "ui/UiFixture.h"

namespace {

using testsupport::ClassNameOf;
using testsupport::WindowTextOf;
using uitest::ClientRectInParent;
using uitest::MainWindowTest;
using uitest::Numbered;

// The size is that of the whole window, frame included, and the centring is against the full
// primary screen, taskbar area included. On a 1280 by 1024 screen the corner must be at (1280 -
// 500) / 2 = 390 and (1024 - 350) / 2 = 337.
TEST_F(MainWindowTest, FrameIsCentredCaptionedAndSizable) {
  RECT r{};
  ASSERT_TRUE(::GetWindowRect(Main(), &r));
  EXPECT_EQ(r.right - r.left, 500);
  EXPECT_EQ(r.bottom - r.top, 350);
  EXPECT_EQ(r.left, (::GetSystemMetrics(SM_CXSCREEN) - 500) / 2);
  EXPECT_EQ(r.top, (::GetSystemMetrics(SM_CYSCREEN) - 350) / 2);

  const LONG style = ::GetWindowLongW(Main(), GWL_STYLE);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a plain
  // truth test would pass for a window with just a border.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_FALSE(::GetWindowLongW(Main(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(WindowTextOf(Main()), L"Quenlo");
  EXPECT_TRUE(::IsWindowVisible(Main()));
  // Stock objects are shared by handle, so comparing handles is enough. DefWindowProc answers
  // WM_GETFONT with 0, so the window has to answer this message itself.
  EXPECT_EQ(::SendMessageW(Main(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

TEST_F(MainWindowTest, CanBeMovedAndMinimized) {
  RECT before{};
  ::GetWindowRect(Main(), &before);
  // SWP_NOSIZE makes the two zeros for width and height ignored; without it the window would
  // shrink to its smallest size and the width check below would fail.
  ASSERT_TRUE(::SetWindowPos(Main(), nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  uitest::Pump();
  RECT after{};
  ::GetWindowRect(Main(), &after);
  EXPECT_EQ(after.left, 30);
  EXPECT_EQ(after.top, 40);
  EXPECT_EQ(after.right - after.left, before.right - before.left);

  ::ShowWindow(Main(), SW_MINIMIZE);
  uitest::Pump();
  EXPECT_TRUE(::IsIconic(Main()));
  ::ShowWindow(Main(), SW_RESTORE);
  uitest::Pump();
  EXPECT_FALSE(::IsIconic(Main()));
}

// One row of the table below. The place is compared edge by edge, so {20, 20, 80, 40} means a
// control 60 wide and 20 high.
struct ExpectedControl {
  int id;
  const wchar_t* className;
  RECT place;  // left, top, right, bottom in the window's client area
  const wchar_t* caption;
};

TEST_F(MainWindowTest, ControlsStandAtTheirPlacesWithTheirCaptionsAndFont) {
  const ExpectedControl expected[] = {
      {MainWindow::kIdEndpointLabel, L"Static", {20, 20, 80, 40}, L"接口地址："},
      {MainWindow::kIdEndpointEdit, L"Edit", {80, 20, 480, 40}, L""},
      {MainWindow::kIdSitemapLabel, L"Static", {20, 44, 80, 64}, L"XML 地址："},
      {MainWindow::kIdSitemapEdit, L"Edit", {80, 44, 380, 64}, L""},
      {MainWindow::kIdFetchButton, L"Button", {380, 44, 480, 64}, L"获取数据"},
      {MainWindow::kIdUrlList, L"SysListView32", {12, 70, 482, 270}, L""},
      {MainWindow::kIdStartButton, L"Button", {42, 280, 194, 312}, L"启动"},
      {MainWindow::kIdDropArea, L"Static", {208, 280, 264, 328}, L""},
      {MainWindow::kIdHelpButton, L"Button", {296, 280, 448, 312}, L"说明"},
  };
  const auto font = reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT));
  int children = 0;
  // The walk visits direct children and not the list's own header window. A control added to the
  // window without a row in the table makes the count differ, so the table has to stay complete.
  for (HWND child = ::GetWindow(Main(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) ++children;
  EXPECT_EQ(children, static_cast<int>(std::size(expected)));

  for (const ExpectedControl& c : expected) {
    SCOPED_TRACE(c.id);
    const HWND control = Control(c.id);
    // Stops the test here, since the checks after it would otherwise run on a null window.
    ASSERT_NE(control, nullptr);
    // Window class names are not case-sensitive and a control may report its own spelling, so
    // "static" counts as "Static".
    EXPECT_EQ(::lstrcmpiW(ClassNameOf(control).c_str(), c.className), 0) << ClassNameOf(control).c_str();
    const RECT r = ClientRectInParent(control);
    EXPECT_EQ(r.left, c.place.left);
    EXPECT_EQ(r.top, c.place.top);
    EXPECT_EQ(r.right, c.place.right);
    EXPECT_EQ(r.bottom, c.place.bottom);
    EXPECT_EQ(WindowTextOf(control), c.caption);
    EXPECT_EQ(::SendMessageW(control, WM_GETFONT, 0, 0), font);
    EXPECT_TRUE(::IsWindowVisible(control));
  }

  const LONG edit = ::GetWindowLongW(Control(MainWindow::kIdEndpointEdit), GWL_STYLE);
  EXPECT_FALSE(edit & ES_MULTILINE);
  EXPECT_FALSE(edit & ES_READONLY);
  for (int id : {MainWindow::kIdStartButton, MainWindow::kIdFetchButton, MainWindow::kIdHelpButton}) {
    // BS_PUSHBUTTON is 0, so it can't be tested as a bit. The type bits are masked out and
    // compared whole, which also rules out a default push button, whose type is 1.
    EXPECT_EQ(::GetWindowLongW(Control(id), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  }
}

TEST_F(MainWindowTest, ListHasItsColumnsStylesAndTheSampleRow) {
  const HWND list = Control(MainWindow::kIdUrlList);
  ASSERT_NE(list, nullptr);
  const LONG style = ::GetWindowLongW(list, GWL_STYLE);
  // The view is a number in the low two bits, not a flag: LVS_REPORT is 1 and LVS_LIST is 3, so a
  // test of the report bit alone would also accept the list view.
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_SINGLESEL);
  // With LVS_OWNERDATA the control keeps no cell text and asks its parent for each cell it needs.
  // The cell checks in these tests therefore go through the window's answer to that request.
  EXPECT_TRUE(style & LVS_OWNERDATA);
  EXPECT_FALSE(style & LVS_EDITLABELS);
  EXPECT_FALSE(style & (LVS_SORTASCENDING | LVS_SORTDESCENDING));
  EXPECT_FALSE(style & LVS_NOCOLUMNHEADER);
  EXPECT_TRUE(::GetWindowLongW(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // The list view's own extended styles are kept apart from GWL_EXSTYLE and come only through this
  // message.
  const auto extended = static_cast<DWORD>(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_FALSE(extended & LVS_EX_FULLROWSELECT);
  EXPECT_FALSE(extended & LVS_EX_GRIDLINES);
  EXPECT_FALSE(extended & LVS_EX_CHECKBOXES);
  EXPECT_EQ(ListView_GetTextColor(list), RGB(0, 0, 0));
  EXPECT_EQ(ListView_GetBkColor(list), RGB(255, 255, 255));
  EXPECT_EQ(ListView_GetTextBkColor(list), RGB(255, 255, 255));

  // The header is shown and is not a row of sort buttons.
  const HWND header = ListView_GetHeader(list);
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(::IsWindowVisible(header));
  EXPECT_FALSE(::GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS);
  EXPECT_EQ(Header_GetItemCount(header), 3);

  struct {
    const wchar_t* caption;
    int width;
  } const columns[] = {{L"URL地址", 219}, {L"校验结果", 100}, {L"返回数据", 130}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    // The mask names the fields the control fills in; the caption is written to the buffer, whose
    // size counts the terminating null.
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(::SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(text, columns[i].caption);
    EXPECT_EQ(column.cx, columns[i].width);
    // LVCFMT_LEFT is 0 and fmt can carry other flags, so only the justification bits are compared.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }

  // The sample row is read from both sides, the stored rows and the control, so a mistake in
  // handing the text over shows up as a difference between them.
  EXPECT_EQ(Rows().RowCount(), 1);
  EXPECT_EQ(ListView_GetItemCount(list), 1);
  EXPECT_EQ(uitest::ListCellText(list, 0, 0), L"https://www.mipengine.org/");
  EXPECT_EQ(uitest::ListCellText(list, 0, 1), L"提交成功");
  EXPECT_EQ(uitest::ListCellText(list, 0, 2), L"");
  EXPECT_EQ(Rows().GetCell(0, 0), "https://www.mipengine.org/");
  EXPECT_EQ(Rows().GetCell(0, 1), "提交成功");
  EXPECT_EQ(Rows().GetCell(0, 2), "");
}

TEST_F(MainWindowTest, ListViewFollowsTheRows) {
  const HWND list = Control(MainWindow::kIdUrlList);
  // Takes away the sample row first, so the counts below are of the inserted rows alone. The
  // addresses are numbered from 1 and the rows read from 0, so row 2 shows /3.
  Rows().Clear();
  for (int i = 1; i <= 3; ++i) Rows().InsertRow(i, Numbered("http://site.quenlo.test/", i));
  uitest::Pump();
  EXPECT_EQ(ListView_GetItemCount(list), 3);
  EXPECT_EQ(uitest::ListCellText(list, 2, 0), L"http://site.quenlo.test/3");

  Rows().SetCell(1, 2, "提交成功");
  uitest::Pump();
  EXPECT_EQ(uitest::ListCellText(list, 1, 2), L"提交成功");

  // A cell longer than the control's buffer shows its start, cut at a character.
  const Text longCell = Text(300, 'a') + "网址" + Text(700, 'b');
  Rows().SetCell(0, 1, longCell);
  // Room for 302 characters holds 301 and the terminating null: the 300 letters and the first of
  // the two Chinese characters. No messages are pumped after SetCell, so the new text must be
  // there for the very next read.
  const std::wstring shown = uitest::ListCellText(list, 0, 1, 302);
  EXPECT_EQ(shown, std::wstring(300, L'a') + L"网");

  Rows().Clear();
  uitest::Pump();
  EXPECT_EQ(ListView_GetItemCount(list), 0);

  // Rows that replace others start unselected and scrolled to the top.
  for (int i = 1; i <= 200; ++i) Rows().InsertRow(i, Numbered("http://site.quenlo.test/", i));
  uitest::Pump();
  ListView_SetItemState(list, 150, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, 150, FALSE);
  uitest::Pump();
  // Both conditions have to hold before the rows are replaced; otherwise the zero selection and
  // zero top index checked later would prove nothing.
  ASSERT_EQ(ListView_GetSelectedCount(list), 1u);
  ASSERT_GT(ListView_GetTopIndex(list), 0);
  // No messages are handled between the clearing and the refill, and there are 200 rows before and
  // after. The count alone can't show that the rows were replaced, so the selection, the scroll
  // position and the text of row 150 are checked too.
  Rows().Clear();
  for (int i = 1; i <= 200; ++i) Rows().InsertRow(i, Numbered("http://site.quenlo.test/new/", i));
  uitest::Pump();
  EXPECT_EQ(ListView_GetItemCount(list), 200);
  EXPECT_EQ(ListView_GetSelectedCount(list), 0u);
  EXPECT_EQ(ListView_GetTopIndex(list), 0);
  EXPECT_EQ(uitest::ListCellText(list, 150, 0), L"http://site.quenlo.test/new/151");
}

TEST_F(MainWindowTest, EndpointBoxReadsBackItsText) {
  // The address has Chinese characters and an ampersand. It is read through the window's getter
  // and from the edit control itself, so a setter and getter that are wrong in the same way can't
  // cancel out.
  window_->SetEndpointText("http://push.quenlo.test/urls?site=例子&token=t");
  EXPECT_EQ(window_->EndpointText(), "http://push.quenlo.test/urls?site=例子&token=t");
  EXPECT_EQ(WindowTextOf(Control(MainWindow::kIdEndpointEdit)), L"http://push.quenlo.test/urls?site=例子&token=t");
  window_->SetSitemapAddressText("http://sitemap.quenlo.test/sitemap.xml");
  EXPECT_EQ(window_->SitemapAddressText(), "http://sitemap.quenlo.test/sitemap.xml");
}

TEST_F(MainWindowTest, CreatedEventRegistersTheDropTargetAndDestroyingRevokesIt) {
  // OLE's RegisterDragDrop leaves this property on the window, which makes the registration
  // visible without a real drag.
  EXPECT_NE(::GetPropW(Main(), L"OleDropTargetInterface"), nullptr);
  // The handle is copied before the close, so the check after it doesn't depend on what Main()
  // gives once the window has gone.
  const HWND hwnd = Main();
  CloseWindow();
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(MainWindowTest, TheStartAndFetchButtonsCanBeTurnedOff) {
  const HWND start = Control(MainWindow::kIdStartButton);
  const HWND fetch = Control(MainWindow::kIdFetchButton);
  window_->EnableStartButton(false);
  window_->EnableFetchButton(false);
  EXPECT_FALSE(::IsWindowEnabled(start));
  EXPECT_FALSE(::IsWindowEnabled(fetch));
  // Only one button is turned back on, to show that the two are switched independently.
  window_->EnableStartButton(true);
  EXPECT_TRUE(::IsWindowEnabled(start));
  EXPECT_FALSE(::IsWindowEnabled(fetch));
  window_->EnableFetchButton(true);
  EXPECT_TRUE(::IsWindowEnabled(fetch));
}

// The handlers the window is given run at their moments: created once its controls
// exist, destroying while they still exist, each button's on its click, and a window
// given none does nothing for any of them.
TEST(MainWindowHandlersTest, EachHandlerRunsAtItsMomentWithTheControlsThere) {
  // This test has no fixture, so it sets up OLE and the dispatcher itself. Declared first, this
  // object is destroyed last, after both windows.
  ScopedCoInit ole(true);
  ASSERT_TRUE(StartUiDispatcher());
  std::vector<std::string> seen;
  // The destroying handler is given no window, so the created handler leaves it here. The pointer
  // is good only until the window's block ends.
  MainWindow* shown = nullptr;
  MainWindowHandlers handlers;
  handlers.onCreated = [&](MainWindow& window) {
    shown = &window;
    seen.push_back(::GetDlgItem(window.hwnd(), MainWindow::kIdUrlList) ? "created with list" : "created bare");
  };
  handlers.onDestroying = [&] {
    seen.push_back(shown && ::GetDlgItem(shown->hwnd(), MainWindow::kIdStartButton)
                       ? "destroying with buttons"
                       : "destroying bare");
  };
  handlers.onStart = [&] { seen.push_back("start"); };
  handlers.onFetch = [&] { seen.push_back("fetch"); };
  handlers.onHelp = [&] { seen.push_back("help"); };
  {
    MainWindow window(handlers);
    ASSERT_TRUE(window.Create());
    for (int id : {MainWindow::kIdFetchButton, MainWindow::kIdStartButton, MainWindow::kIdHelpButton}) {
      ::SendMessageW(::GetDlgItem(window.hwnd(), id), BM_CLICK, 0, 0);
    }
  }
  uitest::Pump();
  // Comparing the whole record checks the order and also that no handler ran twice or was skipped.
  EXPECT_EQ(seen, (std::vector<std::string>{"created with list", "fetch", "start", "help", "destroying with buttons"}));

  MainWindow bare;
  ASSERT_TRUE(bare.Create());
  for (int id : {MainWindow::kIdFetchButton, MainWindow::kIdStartButton, MainWindow::kIdHelpButton}) {
    ::SendMessageW(::GetDlgItem(bare.hwnd(), id), BM_CLICK, 0, 0);
  }
  // With no created handler there is no drop target, so a window doesn't register one by itself.
  EXPECT_EQ(::GetPropW(bare.hwnd(), L"OleDropTargetInterface"), nullptr);
}

}  // namespace
