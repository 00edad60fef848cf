// The history window's chart, a child window that draws itself with GDI: a bar a day
// for the accepted pushes of the last 30 days (their heights scaled to the largest
// day), above them the quota each day last knew as a marker on a line, the days of the
// month and the months below, and a title line that names the largest day and the
// latest quota left (the selected day's figures while one is selected). Its background
// and text take the colours its parent answers for a label, so a skin that colours the
// parent's labels colours the chart alike; the bars and the quota line have colours of
// their own that read well on a light background.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/HistoryChartLayout.h"
#include "ui/HistoryModel.h"

class HistoryChart {
 public:
  static constexpr COLORREF kBarColour = RGB(52, 120, 168);
  static constexpr COLORREF kQuotaColour = RGB(214, 110, 26);
  // The notification code of the WM_COMMAND the parent gets when a day's column is
  // clicked; ClickedDay() names the day.
  static constexpr WORD kDayClicked = 1;

  HistoryChart() = default;
  HistoryChart(const HistoryChart&) = delete;
  HistoryChart& operator=(const HistoryChart&) = delete;

  // Makes the chart as a child of parent at rect; false when it cannot be made.
  bool Create(HWND parent, int id, const RECT& rect);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }

  // The DPI its spacing is scaled for: the window's.
  void SetDpi(int dpi);
  // Shows these days (oldest first), none selected.
  void ShowDays(const history::ChartDays& days);
  // Marks a day's column and names its figures in the title; none, or a day outside
  // the chart, marks none.
  void Select(const std::optional<HistoryDate>& day);
  [[nodiscard]] const std::optional<HistoryDate>& ClickedDay() const { return clicked_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint();
  void Draw(HDC dc, const RECT& client) const;
  void OnClick(int x);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;  // the parent's, set by WM_SETFONT
  int dpi_ = layout::kDesignDpi;
  history::ChartDays days_{};
  std::optional<int> selected_;  // the marked column
  std::optional<HistoryDate> clicked_;
};
