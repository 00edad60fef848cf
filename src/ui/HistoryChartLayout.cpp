// The history chart's days and geometry (see HistoryChartLayout.h).
#include "ui/HistoryChartLayout.h"

#include <algorithm>
#include <cstdint>

namespace history {

namespace {

// Days since 1970-01-01 of a Gregorian date, and back (the civil-from-days algorithm
// that counts in 400-year eras of 146097 days, each era starting on 1 March).
std::int64_t DayNumber(const HistoryDate& date) {
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t monthFromMarch = (date.month + 9) % 12;
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

HistoryDate DateOfNumber(std::int64_t number) {
  const std::int64_t z = number + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// The chart's spacing at 96 DPI.
constexpr int kSide = 8;        // left and right of the columns
constexpr int kTop = 6;         // above the title
constexpr int kUnderTitle = 4;  // between the title and the quota band
constexpr int kQuotaBand = 28;
constexpr int kUnderQuota = 6;  // between the quota band and the bars
constexpr int kUnderBars = 3;   // between the base line and the day labels
constexpr int kBottom = 4;      // under the month labels

}  // namespace

HistoryDate DaysBefore(const HistoryDate& date, int days) { return DateOfNumber(DayNumber(date) - days); }

ChartDays DaysOfChart(const RecentHistory& recent) {
  ChartDays days{};
  for (int i = 0; i < kHistoryDays; ++i) {
    days[static_cast<std::size_t>(i)].date = DaysBefore(recent.today, kHistoryDays - 1 - i);
  }
  std::array<bool, kHistoryDays> named{};
  for (const HistoryDay& day : recent.days) {
    const std::optional<int> column = ColumnOf(days, day.date);
    if (!column || named[static_cast<std::size_t>(*column)]) continue;
    named[static_cast<std::size_t>(*column)] = true;
    ChartDay& slot = days[static_cast<std::size_t>(*column)];
    slot.pushed = std::max(0, day.pushed);
    slot.remain = day.remain;
  }
  return days;
}

std::optional<int> ColumnOf(const ChartDays& days, const HistoryDate& date) {
  const std::int64_t column = DayNumber(date) - DayNumber(days[0].date);
  if (column < 0 || column >= kHistoryDays) return std::nullopt;
  return static_cast<int>(column);
}

ChartGeometry LayOutChart(const layout::Size& size, int dpi, int textHeight) {
  auto s = [dpi](int value) { return layout::Scale(value, dpi); };
  const int left = s(kSide);
  const int right = std::max(left, size.width - s(kSide));
  ChartGeometry chart;
  chart.title = {left, s(kTop), right, s(kTop) + textHeight};
  chart.quota = {left, chart.title.bottom + s(kUnderTitle), right, chart.title.bottom + s(kUnderTitle) + s(kQuotaBand)};
  chart.monthRow = {left, size.height - s(kBottom) - textHeight, right, size.height - s(kBottom)};
  chart.dayRow = {left, chart.monthRow.top - textHeight, right, chart.monthRow.top};
  const int barsTop = chart.quota.bottom + s(kUnderQuota);
  chart.bars = {left, barsTop, right, std::max(barsTop, chart.dayRow.top - s(kUnderBars))};
  return chart;
}

layout::Rect ColumnRect(const ChartGeometry& chart, int column) {
  const int width = chart.bars.width();
  return {chart.bars.left + width * column / kHistoryDays, chart.title.top,
          chart.bars.left + width * (column + 1) / kHistoryDays, chart.monthRow.bottom};
}

layout::Rect BarRect(const ChartGeometry& chart, int column, int pushed, int mostPushed) {
  if (pushed <= 0 || mostPushed <= 0) return {};
  const layout::Rect slot = ColumnRect(chart, column);
  // A fifth of the column on each side stays clear, so neighbouring bars stand apart.
  const int inset = slot.width() / 5;
  const int band = chart.bars.height();
  const int height = std::max(1, static_cast<int>(static_cast<std::int64_t>(band) * std::min(pushed, mostPushed) /
                                                  mostPushed));
  return {slot.left + inset, chart.bars.bottom - height, std::max(slot.left + inset + 1, slot.right - inset),
          chart.bars.bottom};
}

int QuotaY(const ChartGeometry& chart, long long remain, long long mostRemain) {
  const int band = chart.quota.height();
  if (mostRemain <= 0 || remain <= 0) return chart.quota.bottom;
  const long long shown = std::min(remain, mostRemain);
  return chart.quota.bottom - static_cast<int>(static_cast<double>(band) * static_cast<double>(shown) /
                                               static_cast<double>(mostRemain));
}

int DayLabelStep(const ChartGeometry& chart, int labelWidth) {
  for (const int step : {1, 2, 3, 5, 10, 15}) {
    if (chart.bars.width() * step / kHistoryDays >= labelWidth) return step;
  }
  return kHistoryDays;
}

}  // namespace history
