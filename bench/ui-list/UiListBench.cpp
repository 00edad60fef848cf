// Fills the real main window's URL list with 100,000 rows of 80-byte URLs and repaints
// it; prints the time and the process's private memory before and after.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/WinHandles_win.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"
#include "ui/UrlList.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Committed private memory of the process, summed over its address space (the
// counters of GetProcessMemoryInfo are not kept by every Windows implementation).
double PrivateMb() {
  std::size_t bytes = 0;
  MEMORY_BASIC_INFORMATION info{};
  const char* at = nullptr;
  while (::VirtualQuery(at, &info, sizeof(info)) == sizeof(info)) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) bytes += info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

std::string Url80(int i) {
  std::string url = "http://site.quenlo.test/articles/" + std::to_string(i) + ".html?from=sitemap&page=";
  url.resize(80, 'x');
  return url;
}

// As an import does it: empty the list, append every row with the counter, return to
// the message loop, which shows the rows and paints what is visible.
struct FillTimes {
  double rows;   // clearing and appending
  double shown;  // the view taking the new count and painting
  [[nodiscard]] double total() const { return rows + shown; }
};

FillTimes FillAndPaint(MainWindow& window, HWND list, int rows) {
  const auto t0 = Clock::now();
  window.rows().Clear();
  for (int i = 1; i <= rows; ++i) window.rows().InsertRow(i, Url80(i));
  const auto t1 = Clock::now();
  Pump();
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return {Ms(t0, t1), Ms(t1, Clock::now())};
}

}  // namespace

int main() {
  constexpr int kRows = 100000;
  ScopedCoInit ole(true);
  StartUiDispatcher();
  MainWindow window;
  if (!window.Create()) {
    std::printf("the window could not be created\n");
    return 1;
  }
  window.Show(SW_SHOWNORMAL);
  Pump();
  const HWND list = ::GetDlgItem(window.hwnd(), MainWindow::kIdUrlList);

  const double before = PrivateMb();
  const FillTimes first = FillAndPaint(window, list, kRows);
  const double after = PrivateMb();
  const int shown = ListView_GetItemCount(list);

  const auto s0 = Clock::now();
  ListView_EnsureVisible(list, kRows - 1, FALSE);
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double scroll = Ms(s0, Clock::now());

  const FillTimes second = FillAndPaint(window, list, kRows);
  const double afterSecond = PrivateMb();

  const auto c0 = Clock::now();
  window.rows().Clear();
  Pump();
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double clear = Ms(c0, Clock::now());

  std::printf("rows: %d of 80 bytes; list view shows %d\n", kRows, shown);
  std::printf("fill + repaint:            %8.1f ms (goal < 300 ms; rows %.1f, view and paint %.1f)\n",
              first.total(), first.rows, first.shown);
  std::printf("scroll to last + repaint:  %8.1f ms\n", scroll);
  std::printf("clear + refill + repaint:  %8.1f ms (rows %.1f, view and paint %.1f)\n", second.total(),
              second.rows, second.shown);
  std::printf("clear + repaint:           %8.1f ms\n", clear);
  std::printf("private memory before:     %8.1f MB\n", before);
  std::printf("private memory after:      %8.1f MB (added %.1f MB, goal < 30 MB)\n", after, after - before);
  std::printf("after the refill:          %8.1f MB (added %.1f MB)\n", afterSecond, afterSecond - before);
  return 0;
}
