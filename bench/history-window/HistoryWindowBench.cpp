// Opens the real history window, owned by the real main window, over a source of a
// year of days (365 days of 2,740 lines each, about 1,000,000 lines, each day's made as
// it is asked for, as a reader of the ledger's monthly files gives them) and prints the
// times: opening and painting it (the best, the middle and the worst of 20 opens), a
// day's lines shown when the day is selected, and all of them selected (Ctrl+A) and
// copied to the clipboard (Ctrl+C); the same for a day of 30,000 lines. The clipboard
// is the display's: run it by itself.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/WinHandles_win.h"
#include "ui/HistoryChartLayout.h"
#include "ui/HistoryWindow_win.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

class YearSource final : public HistorySource {
 public:
  static constexpr int kDays = 365;
  static constexpr int kLinesPerDay = 2740;
  RecentHistory RecentDays(int count) override {
    RecentHistory recent;
    recent.today = kToday;
    for (int back = 0; back < std::min(count, kDays); ++back) {
      recent.days.push_back({history::DaysBefore(kToday, back), 2500 + back % 200, 150, 90, 100000 - 2500 - back % 200});
    }
    return recent;
  }
  std::vector<HistoryLine> LinesOf(const HistoryDate& day) override {
    const int count = day == kToday ? bigDay : kLinesPerDay;
    std::vector<HistoryLine> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      char time[16];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
      lines.push_back({time, "https://www.quenlo.test/articles/2024/" + std::to_string(i) + ".html?from=sitemap",
                       i % 9 == 0 ? "校验不通过" : "提交成功"});
    }
    return lines;
  }
  std::wstring Folder() override { return {}; }

  int bigDay = kLinesPerDay;  // the lines of today

 private:
  static constexpr HistoryDate kToday{2024, 12, 31};
};

void SelectRow(HWND table, int row) {
  ListView_SetItemState(table, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(table, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Pump();
  ::UpdateWindow(::GetParent(table));
}

struct Copied {
  double selectAll;  // Ctrl+A: the list view selects and tells of each row
  double copy;       // Ctrl+C: the rows' text onto the clipboard
};

// Ctrl+A and Ctrl+C in a table, as the keys come to it.
Copied SelectAllAndCopy(HWND table) {
  ::SetFocus(table);
  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE held[256];
  std::copy(std::begin(keys), std::end(keys), std::begin(held));
  held[VK_CONTROL] = 0x80;
  ::SetKeyboardState(held);
  const auto a0 = Clock::now();
  ::SendMessageW(table, WM_KEYDOWN, 'A', 1);
  Pump();
  const auto c0 = Clock::now();
  ::SendMessageW(table, WM_KEYDOWN, 'C', 1);
  const auto c1 = Clock::now();
  ::SetKeyboardState(keys);
  return {Ms(a0, c0), Ms(c0, c1)};
}

}  // namespace

int main() {
  constexpr int kOpens = 20;
  ScopedCoInit ole(true);
  StartUiDispatcher();
  MainWindow main;
  if (!main.Create()) {
    std::printf("the main window could not be created\n");
    return 1;
  }
  main.Show(SW_SHOWNORMAL);
  Pump();

  YearSource year;
  std::vector<double> opens;
  for (int i = 0; i < kOpens; ++i) {
    HistoryWindow history(year);
    const auto t0 = Clock::now();
    if (!history.Open(main.hwnd())) {
      std::printf("the history window could not be opened\n");
      return 1;
    }
    Pump();
    opens.push_back(Ms(t0, Clock::now()));
  }
  std::sort(opens.begin(), opens.end());

  HistoryWindow history(year);
  history.Open(main.hwnd());
  Pump();
  const HWND days = ::GetDlgItem(history.hwnd(), HistoryWindow::kIdDays);
  const HWND lines = ::GetDlgItem(history.hwnd(), HistoryWindow::kIdLines);
  const auto s0 = Clock::now();
  SelectRow(days, 1);
  const double select = Ms(s0, Clock::now());
  const int shown = ListView_GetItemCount(lines);
  const Copied typical = SelectAllAndCopy(lines);

  year.bigDay = 30000;
  const auto b0 = Clock::now();
  SelectRow(days, 0);
  const double bigSelect = Ms(b0, Clock::now());
  const int bigShown = ListView_GetItemCount(lines);
  const Copied big = SelectAllAndCopy(lines);

  std::printf("a year of days: %d days of %d lines (%d lines); the window asks for the last %d\n", YearSource::kDays,
              YearSource::kLinesPerDay, YearSource::kDays * YearSource::kLinesPerDay, kHistoryDays);
  std::printf("open + paint:                %8.1f ms best, %.1f ms middle, %.1f ms worst of %d (goal < 300 ms)\n",
              opens.front(), opens[opens.size() / 2], opens.back(), kOpens);
  std::printf("select a day + paint:        %8.1f ms (%d lines shown)\n", select, shown);
  std::printf("select a day of 30,000:      %8.1f ms (%d lines shown)\n", bigSelect, bigShown);
  std::printf("Ctrl+A, Ctrl+C of %d lines:  %8.1f ms + %.1f ms\n", shown, typical.selectAll, typical.copy);
  std::printf("Ctrl+A, Ctrl+C of %d lines: %8.1f ms + %.1f ms\n", bigShown, big.selectAll, big.copy);
  return 0;
}
