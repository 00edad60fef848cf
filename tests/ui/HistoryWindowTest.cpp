// The history window on real windows, over a source the test fills: the days table's
// cells and order; a day's lines listed when the day is selected (in the table or on the
// chart), and asked of the source only then; Ctrl+C and the tables' menu copying the
// selected rows of the table with the focus; the folder button opening Explorer on the
// folder, or telling that there is none; the list's menu ending with "推送记录…", which
// opens the window (owned by the main window, not modal) and brings an open one to the
// front; Escape closing it, and its owner taking it along; and the time it takes to open
// over a year of days, printed.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "harness/Clipboard.h"
#include "harness/DesktopCase.h"
#include "harness/MessageBoxWatcher.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "harness/WindowWatcher.h"
#include "ui/HistoryChartLayout.h"
#include "ui/HistoryFixture.h"
#include "ui/PopupMenuReader.h"
#include "ui/ResultsMenu_win.h"
#include "ui/ScaleExpectations.h"

namespace {

using testsupport::ClipboardText;
using testsupport::WindowTextOf;
using uitest::ListCellText;
using uitest::Pump;

// A key pressed with the modifiers held, sent to a control as the system delivers it.
void PressKey(HWND control, UINT key, std::initializer_list<int> held = {}) {
  BYTE keys[256];
  ASSERT_TRUE(::GetKeyboardState(keys));
  BYTE pressed[256];
  std::memcpy(pressed, keys, sizeof pressed);
  for (const int k : held) pressed[k] = 0x80;
  ::SetKeyboardState(pressed);
  ::SendMessageW(control, WM_KEYDOWN, key, 1);
  ::SendMessageW(control, WM_KEYUP, key, 0xC0000001);
  ::SetKeyboardState(keys);
  Pump();
}

using uitest::MenuItemSeen;
using uitest::WithMenu;

class HistoryTables : public uitest::HistoryWindowTest {
 protected:
  void SetUp() override {
    HistoryWindowTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenHistory());
  }
  // The menu of a table, opened as the menu key opens it.
  std::vector<MenuItemSeen> TableMenu(HWND table, UINT pickWith = 0) {
    return WithMenu(
        [&] {
          ::SendMessageW(History(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(table), static_cast<LPARAM>(-1));
        },
        pickWith);
  }
};

TEST_F(HistoryTables, TheDaysTableShowsEveryDayNewestFirstWithItsFigures) {
  EXPECT_EQ(WindowTextOf(History()), L"推送记录");
  EXPECT_EQ(source_.recentAsked, 1);
  EXPECT_EQ(source_.countAsked, 30);
  std::vector<std::wstring> headers;
  const HWND header = ListView_GetHeader(Days());
  for (int column = 0; column < Header_GetItemCount(header); ++column) {
    wchar_t text[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    Header_GetItem(header, column, &item);
    headers.push_back(text);
  }
  EXPECT_EQ(headers,
            (std::vector<std::wstring>{L"日期", L"提交成功", L"校验不通过", L"失败", L"剩余额度", L"IndexNow"}));
  EXPECT_EQ(TableRows(Days()), (std::vector<std::wstring>{
                                   L"2024-03-05\t40\t2\t1\t100\t38",
                                   L"2024-03-04\t10\t0\t0\t350\t0",
                                   L"2024-03-01\t25\t3\t0\t\t0",  // no quota told that day
                                   L"2024-02-29\t5\t1\t2\t495\t0",
                                   L"2024-02-20\t0\t4\t0\t\t0",
                                   L"2024-02-06\t20\t0\t0\t200\t0",
                               }));
  EXPECT_EQ(ListView_GetItemCount(Lines()), 0);
  EXPECT_TRUE(source_.linesAsked.empty()) << "lines were asked before a day was selected";
  EXPECT_EQ(WindowTextOf(HistoryControl(HistoryWindow::kIdSummary)),
            L"最近 30 天共提交成功 100 条，校验不通过 10 条，失败 3 条");
}

TEST_F(HistoryTables, AnEmptyHistoryShowsNoRowsAndSaysSo) {
  ::SendMessageW(History(), WM_CLOSE, 0, 0);
  Pump();
  ASSERT_EQ(History(), nullptr);
  source_.recent.days.clear();
  ASSERT_NO_FATAL_FAILURE(OpenHistory());
  EXPECT_EQ(source_.recentAsked, 2) << "a window opened again reads the history again";
  EXPECT_EQ(ListView_GetItemCount(Days()), 0);
  EXPECT_EQ(WindowTextOf(HistoryControl(HistoryWindow::kIdSummary)), L"最近 30 天没有推送记录");
}

TEST_F(HistoryTables, SelectingADayListsItsLinesAndOnlyThenAsksForThem) {
  SelectRows(Days(), {0});
  EXPECT_EQ(source_.linesAsked, (std::vector<HistoryDate>{{2024, 3, 5}}));
  // The address's user name and password never show.
  EXPECT_EQ(TableRows(Lines()), (std::vector<std::wstring>{
                                    L"09:15:02\thttps://***@quenlo.test/a.html\t提交成功",
                                    L"09:15:03\thttps://例子.quenlo.test/页面\t校验不通过",
                                    L"23:59:59\thttps://quenlo.test/c.html\t失败：连接超时",
                                }));
  SelectRows(Days(), {3});
  EXPECT_EQ(TableRows(Lines()), (std::vector<std::wstring>{L"12:00:00\thttps://quenlo.test/leap.html\t提交成功"}));
  // A day the source has no lines for, then none selected: the lines go.
  SelectRows(Days(), {4});
  EXPECT_EQ(ListView_GetItemCount(Lines()), 0);
  SelectRows(Days(), {});
  EXPECT_EQ(ListView_GetItemCount(Lines()), 0);
  EXPECT_EQ(source_.linesAsked, (std::vector<HistoryDate>{{2024, 3, 5}, {2024, 2, 29}, {2024, 2, 20}}));
  // Several days selected: the lines are the focused one's, asked once for the range.
  SelectRows(Days(), {1, 0, 2});
  EXPECT_EQ(source_.linesAsked.back(), (HistoryDate{2024, 3, 4}));
  EXPECT_EQ(source_.linesAsked.size(), 4u);
}

// A click on the chart gives the days table the focus, which only the active window's
// thread can take: the case runs in a desktop of its own, where no other case's window
// takes the activation meanwhile.
class HistoryChartClick : public HistoryTables {
 protected:
  void SetUp() override {
    if (testsupport::InCaseDesktop()) HistoryTables::SetUp();
  }
  void TearDown() override {
    if (testsupport::InCaseDesktop()) HistoryTables::TearDown();
  }
};

TEST_F(HistoryChartClick, AClickOnADaysColumnSelectsThatDay) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"HistoryChartClick.AClickOnADaysColumnSelectsThatDay");
    return;
  }
  const HWND chart = HistoryControl(HistoryWindow::kIdChart);
  RECT r{};
  ::GetClientRect(chart, &r);
  // The columns share the chart's width but for a margin on each side (8 at 96 DPI).
  const int side = uitest::Scaled(8, history_.dpi());
  auto columnMiddle = [&](int column) { return side + (r.right - 2 * side) * (2 * column + 1) / 60; };
  ::SendMessageW(chart, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(columnMiddle(24), r.bottom / 2));  // 29 February
  Pump();
  EXPECT_EQ(ListView_GetNextItem(Days(), -1, LVNI_SELECTED), 3);
  EXPECT_EQ(::GetFocus(), Days());
  EXPECT_EQ(TableRows(Lines()), (std::vector<std::wstring>{L"12:00:00\thttps://quenlo.test/leap.html\t提交成功"}));
  // A day without a row: none selected.
  ::SendMessageW(chart, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(columnMiddle(10), r.bottom / 2));
  Pump();
  EXPECT_EQ(ListView_GetNextItem(Days(), -1, LVNI_SELECTED), -1);
  EXPECT_EQ(ListView_GetItemCount(Lines()), 0);
}

TEST_F(HistoryTables, CtrlCAndTheMenuCopyTheSelectedRowsOfTheTableWithTheFocus) {
  const testsupport::ClipboardLock clipboard;
  ASSERT_TRUE(clipboard.held());
  testsupport::PutClipboardMarker();
  SelectRows(Days(), {0});
  ::SetFocus(Days());
  PressKey(Days(), 'C', {VK_CONTROL});
  EXPECT_EQ(ClipboardText(), L"2024-03-05\t40\t2\t1\t100\t38\r\n");
  SelectRows(Days(), {2, 4});
  PressKey(Days(), 'C', {VK_CONTROL});
  EXPECT_EQ(ClipboardText(), L"2024-03-01\t25\t3\t0\t\t0\r\n2024-02-20\t0\t4\t0\t\t0\r\n");

  // The lines table, its day still the one selected above (1 March: none); the first
  // day's lines, two of them copied with the secrets hidden.
  SelectRows(Days(), {0});
  SelectRows(Lines(), {0, 2});
  ::SetFocus(Lines());
  PressKey(Lines(), 'C', {VK_CONTROL});
  EXPECT_EQ(ClipboardText(),
            L"09:15:02\thttps://***@quenlo.test/a.html\t提交成功\r\n23:59:59\thttps://quenlo.test/c.html\t失败：连接超时\r\n");

  // The menu: copy greyed with nothing selected; Ctrl+A selects all; the copy item copies.
  SelectRows(Lines(), {});
  EXPECT_EQ(TableMenu(Lines()),
            (std::vector<MenuItemSeen>{{L"复制选中的行\tCtrl+C", true}, {L"全选\tCtrl+A", false}}));
  PressKey(Lines(), 'A', {VK_CONTROL});
  EXPECT_EQ(ListView_GetSelectedCount(Lines()), 3u);
  testsupport::PutClipboardMarker();
  TableMenu(Lines(), VK_DOWN);
  EXPECT_EQ(ClipboardText(), L"09:15:02\thttps://***@quenlo.test/a.html\t提交成功\r\n"
                             L"09:15:03\thttps://例子.quenlo.test/页面\t校验不通过\r\n"
                             L"23:59:59\thttps://quenlo.test/c.html\t失败：连接超时\r\n");
  // Nothing selected: Ctrl+C leaves the clipboard as it was.
  SelectRows(Days(), {});
  testsupport::PutClipboardMarker();
  PressKey(Days(), 'C', {VK_CONTROL});
  EXPECT_EQ(ClipboardText(), L"(marker)");
}

// The visible top-level window of any process with this caption and class, or null.
HWND FindAnyWindow(const std::wstring& caption, const std::wstring& className) {
  struct Find {
    const std::wstring& caption;
    const std::wstring& className;
    HWND found = nullptr;
  } find{caption, className};
  ::EnumWindows(
      [](HWND hwnd, LPARAM p) CALLBACK -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        if (!::IsWindowVisible(hwnd) || testsupport::ClassNameOf(hwnd) != f->className) return TRUE;
        if (WindowTextOf(hwnd) != f->caption) return TRUE;
        f->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

template <typename Fn>
bool WaitUntil(Fn done, DWORD timeoutMs = 20000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start >= timeoutMs) return false;
    Pump();
    ::Sleep(20);
  }
  return true;
}

TEST_F(HistoryTables, TheFolderButtonOpensTheFolderInExplorerOrTellsThereIsNone) {
  const testsupport::TempDir dir(L"推送记录");
  const std::wstring folderName = dir.path().substr(dir.path().find_last_of(L'\\') + 1);
  const HWND button = HistoryControl(HistoryWindow::kIdOpenFolder);
  EXPECT_EQ(WindowTextOf(button), L"打开记录文件夹");
  {
    // A folder that is not there: the window says so and opens nothing.
    source_.folder = dir.path() + L"\\history";
    const testsupport::MessageBoxWatcher boxes;
    ::SendMessageW(History(), WM_COMMAND, MAKEWPARAM(HistoryWindow::kIdOpenFolder, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    ASSERT_TRUE(boxes.WaitFor(1));
    EXPECT_EQ(boxes.Seen()[0].caption, L"推送记录");
    EXPECT_EQ(boxes.Seen()[0].text, L"还没有推送记录：记录文件夹不存在。\n" + source_.folder);
    EXPECT_FALSE(boxes.Seen()[0].hasErrorIcon);
    EXPECT_EQ(FindAnyWindow(L"history", L"ExplorerWClass"), nullptr);
  }
  // The folder itself: Explorer shows it in a window named after it.
  source_.folder = dir.path();
  ::SendMessageW(History(), WM_COMMAND, MAKEWPARAM(HistoryWindow::kIdOpenFolder, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  HWND explorer = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (explorer = FindAnyWindow(folderName, L"ExplorerWClass")) != nullptr; }))
      << "no Explorer window came for the folder";
  if (explorer) {
    DWORD explorerProcess = 0;
    ::GetWindowThreadProcessId(explorer, &explorerProcess);
    EXPECT_NE(explorerProcess, ::GetCurrentProcessId());
    ::PostMessageW(explorer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(explorer); })) << "the Explorer window did not close";
  }
}

TEST_F(HistoryTables, EscapeClosesTheWindowAndItsOwnerTakesItAlong) {
  ::SetFocus(Days());
  PressKey(Days(), VK_ESCAPE);
  EXPECT_EQ(History(), nullptr);
  EXPECT_NE(Main(), nullptr) << "Escape closed the main window too";
  ASSERT_NO_FATAL_FAILURE(OpenHistory());
  const HWND opened = History();
  CloseWindow();
  Pump();
  EXPECT_FALSE(::IsWindow(opened));
  EXPECT_EQ(History(), nullptr);
}

class HistoryMenu : public uitest::HistoryWindowTest {
 protected:
  std::vector<MenuItemSeen> ListMenu(UINT pickWith = 0) {
    const HWND list = Control(MainWindow::kIdUrlList);
    return WithMenu(
        [&] { ::SendMessageW(Main(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), static_cast<LPARAM>(-1)); },
        pickWith);
  }
};

// The item is offered whatever the list holds, and chosen with the keys it opens the
// window; chosen again it brings the same window to the front instead of a second one.
TEST_F(HistoryMenu, TheListsLastItemOpensTheWindowAndBringsItToTheFront) {
  Rows().Clear();
  Pump();
  const std::vector<MenuItemSeen> items = ListMenu();
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[5].caption, L"只校验（不推送）");
  EXPECT_EQ(items[6].caption, L"IndexNow 设置…");
  EXPECT_EQ(items.back(), (MenuItemSeen{L"推送记录…", false}));
  EXPECT_EQ(History(), nullptr);

  ListMenu(VK_UP);  // up from no item picks the last
  const HWND opened = History();
  ASSERT_NE(opened, nullptr) << "the item did not open the window";
  EXPECT_TRUE(::IsWindowVisible(opened));
  EXPECT_EQ(WindowTextOf(opened), L"推送记录");
  EXPECT_EQ(::GetWindow(opened, GW_OWNER), Main());
  EXPECT_TRUE(::IsWindowEnabled(Main())) << "the window is modal";
  EXPECT_EQ(ListView_GetItemCount(Days()), 6);

  // Minimized and under another window of the program: the item brings it back on top.
  ::ShowWindow(opened, SW_MINIMIZE);
  Pump();
  const UniqueWindow other(::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 200,
                                             100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(other);
  ::SetWindowPos(other.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Pump();
  ListMenu(VK_UP);
  EXPECT_EQ(History(), opened) << "a second window came";
  EXPECT_FALSE(::IsIconic(opened));
  EXPECT_EQ(source_.recentAsked, 1);
  std::vector<HWND> visible;
  for (const HWND w : testsupport::TopLevelWindowsOf(::GetCurrentProcessId())) {
    if (::IsWindowVisible(w) && (w == opened || w == other.get() || w == Main())) visible.push_back(w);
  }
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.front(), opened) << "the window is not in front";
}

// A source of a year of days, about 1,000,000 lines over them, made as they are asked.
class YearSource final : public HistorySource {
 public:
  static constexpr int kLinesPerDay = 2740;
  RecentHistory RecentDays(int count) override {
    RecentHistory recent;
    recent.today = today_;
    for (int back = 0; back < 365; ++back) {
      if (back >= count) break;  // the year holds more; the window sees what it asks
      const HistoryDate date = DayBefore(back);
      recent.days.push_back({date, 2600 - back, 100, 40, 100000 - 2600 + back, 0});
    }
    return recent;
  }
  std::vector<HistoryLine> LinesOf(const HistoryDate&) override {
    std::vector<HistoryLine> lines;
    lines.reserve(kLinesPerDay);
    for (int i = 0; i < kLinesPerDay; ++i) {
      char time[16];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
      lines.push_back({time, "https://www.quenlo.test/articles/" + std::to_string(i) + ".html", "提交成功"});
    }
    return lines;
  }
  std::wstring Folder() override { return {}; }

 private:
  HistoryDate DayBefore(int back) const { return history::DaysBefore(today_, back); }
  HistoryDate today_{2024, 12, 31};
};

class HistoryOpenTime : public uitest::MainWindowTest {};

// Printed, not asserted: the time from the open to the window painted, and to a selected
// day's lines shown.
TEST_F(HistoryOpenTime, OverAYearOfDays) {
  YearSource year;
  HistoryWindow history(year);
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  ASSERT_TRUE(history.Open(Main()));
  Pump();
  const auto t1 = Clock::now();
  const HWND days = ::GetDlgItem(history.hwnd(), HistoryWindow::kIdDays);
  const HWND lines = ::GetDlgItem(history.hwnd(), HistoryWindow::kIdLines);
  EXPECT_EQ(ListView_GetItemCount(days), 30);
  EXPECT_EQ(ListCellText(days, 0, 0), L"2024-12-31");
  EXPECT_EQ(ListCellText(days, 29, 0), L"2024-12-02");
  ListView_SetItemState(days, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Pump();
  ::UpdateWindow(history.hwnd());
  const auto t2 = Clock::now();
  EXPECT_EQ(ListView_GetItemCount(lines), YearSource::kLinesPerDay);
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf("history window over a year of days: opened and painted in %.1f ms; a day of %d lines shown in %.1f ms\n",
              ms(t1 - t0), YearSource::kLinesPerDay, ms(t2 - t1));
}

}  // namespace
