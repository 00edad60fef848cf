// The history chart's content and geometry: the 30 days it shows (today the last, a day
// the source does not name counting as none), where each band and each day's bar,
// quota marker and label stand for a chart of a given size and DPI. The window draws
// what this says. Plain C++.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "ui/HistoryModel.h"
#include "ui/WindowLayout.h"

namespace history {

// The day a number of days before (or, negative, after) a date, by the Gregorian calendar.
[[nodiscard]] HistoryDate DaysBefore(const HistoryDate& date, int days);

// One day's column of the chart.
struct ChartDay {
  HistoryDate date;
  int pushed = 0;
  std::optional<long long> remain;
};
using ChartDays = std::array<ChartDay, kHistoryDays>;

// The last kHistoryDays days up to today, oldest first, each with its figures from the
// source's days (the first the source names for a date; dates outside are left out).
[[nodiscard]] ChartDays DaysOfChart(const RecentHistory& recent);
// The column of a date, or none outside the chart.
[[nodiscard]] std::optional<int> ColumnOf(const ChartDays& days, const HistoryDate& date);

struct ChartGeometry {
  layout::Rect title;   // one line of text across the top
  layout::Rect quota;   // the quota left's band: a marker a day, joined by a line
  layout::Rect bars;    // the pushes' band; its bottom is the base line
  layout::Rect dayRow;  // the days of the month under the bars
  layout::Rect monthRow;  // the months, each under its first day shown
};
// The bands of a chart of this size at dpi, for text of textHeight pixels.
[[nodiscard]] ChartGeometry LayOutChart(const layout::Size& size, int dpi, int textHeight);

// A day's column across the chart (left and right of the bars band's share).
[[nodiscard]] layout::Rect ColumnRect(const ChartGeometry& chart, int column);
// A day's bar: its height the day's pushes over the most of any day, the bars band's
// height for that one; at least a pixel for a day with any; none (empty) for none.
[[nodiscard]] layout::Rect BarRect(const ChartGeometry& chart, int column, int pushed, int mostPushed);
// The height of a quota left in its band, the most of any day at the top, 0 at the bottom.
[[nodiscard]] int QuotaY(const ChartGeometry& chart, long long remain, long long mostRemain);

// Which columns carry their day of the month: every step-th one counted back from
// today, the step the smallest that leaves labelWidth (the widest label and its gap)
// room in each.
[[nodiscard]] int DayLabelStep(const ChartGeometry& chart, int labelWidth);

}  // namespace history
