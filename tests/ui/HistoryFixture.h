// The history window's cases: a source the test fills with known days and lines (and
// that keeps which days' lines were asked for), the month of days they use, and the real
// main window with the history window it owns, opened from the list's menu handler as
// the program opens it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/TestSupport.h"
#include "ui/HistoryModel.h"
#include "ui/HistoryWindow_win.h"
#include "ui/UiFixture.h"

namespace uitest {

class TestHistorySource final : public HistorySource {
 public:
  RecentHistory RecentDays(int count) override {
    ++recentAsked;
    countAsked = count;
    return recent;
  }
  std::vector<HistoryLine> LinesOf(const HistoryDate& day) override {
    linesAsked.push_back(day);
    const auto found = lines.find(day);
    return found == lines.end() ? std::vector<HistoryLine>() : found->second;
  }
  std::wstring Folder() override { return folder; }

  RecentHistory recent;
  std::map<HistoryDate, std::vector<HistoryLine>> lines;
  std::wstring folder;
  int recentAsked = 0;
  int countAsked = 0;
  std::vector<HistoryDate> linesAsked;
};

// Today is 5 March 2024: the chart's 30 days run from 5 February over the leap day.
// The days are given out of order; the table shows them newest first.
inline RecentHistory KnownMonth() {
  RecentHistory recent;
  recent.today = {2024, 3, 5};
  recent.days = {
      {{2024, 2, 29}, 5, 1, 2, 495},   // column 24
      {{2024, 3, 5}, 40, 2, 1, 100, 38},  // column 29, today; 38 IndexNow submissions
      {{2024, 2, 6}, 20, 0, 0, 200},   // column 1
      {{2024, 3, 1}, 25, 3, 0, {}},    // column 25, no quota told
      {{2024, 2, 20}, 0, 4, 0, {}},    // column 15, nothing accepted
      {{2024, 3, 4}, 10, 0, 0, 350},   // column 28
  };
  return recent;
}

// The lines of two of those days; an address with a user name and a password among them.
inline std::map<HistoryDate, std::vector<HistoryLine>> KnownLines() {
  using testsupport::Gbk;
  return {
      {{2024, 3, 5},
       {{"09:15:02", "https://admin:secret@quenlo.test/a.html", Gbk(u8"提交成功")},
        {"09:15:03", Gbk(u8"https://例子.quenlo.test/页面"), Gbk(u8"校验不通过")},
        {"23:59:59", "https://quenlo.test/c.html", Gbk(u8"失败：连接超时")}}},
      {{2024, 2, 29}, {{"12:00:00", "https://quenlo.test/leap.html", Gbk(u8"提交成功")}}},
  };
}

// The main window with the list's menu handler opening the history window over the
// test's source, as src/app wires it.
class HistoryWindowTest : public MainWindowTest {
 protected:
  MainWindowHandlers Handlers() override {
    MainWindowHandlers handlers = UiHandlers();
    handlers.onHistory = [this] { history_.Open(Main()); };
    return handlers;
  }
  void SetUp() override {
    source_.recent = KnownMonth();
    source_.lines = KnownLines();
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    EXPECT_EQ(history_.hwnd(), nullptr) << "the history window outlived its owner";
  }
  void OpenHistory() {
    ::SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(ResultsMenu::kIdHistory, 0), 0);
    Pump();
    ASSERT_NE(History(), nullptr);
  }
  [[nodiscard]] HWND History() const { return history_.hwnd(); }
  [[nodiscard]] HWND HistoryControl(int id) const { return ::GetDlgItem(History(), id); }
  [[nodiscard]] HWND Days() const { return HistoryControl(HistoryWindow::kIdDays); }
  [[nodiscard]] HWND Lines() const { return HistoryControl(HistoryWindow::kIdLines); }

  // Selects these rows of a table (none for an empty list), the first with the focus.
  void SelectRows(HWND table, std::initializer_list<int> rows) {
    ListView_SetItemState(table, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    bool first = true;
    for (const int row : rows) {
      const UINT state = LVIS_SELECTED | (first ? LVIS_FOCUSED : 0);
      ListView_SetItemState(table, row, state, state);
      first = false;
    }
    Pump();
  }
  // A table's rows as the control shows them, each row's cells between tabs.
  [[nodiscard]] static std::vector<std::wstring> TableRows(HWND table) {
    std::vector<std::wstring> rows;
    const int columns = Header_GetItemCount(ListView_GetHeader(table));
    for (int row = 0; row < ListView_GetItemCount(table); ++row) {
      std::wstring line;
      for (int column = 0; column < columns; ++column) {
        if (column > 0) line += L'\t';
        line += ListCellText(table, row, column);
      }
      rows.push_back(line);
    }
    return rows;
  }

  // Declared before the window: the history window goes with the main window, which
  // goes first.
  TestHistorySource source_;
  HistoryWindow history_{source_};
};

}  // namespace uitest
