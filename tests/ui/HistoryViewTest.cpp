// The history window's pure pieces: the calendar the chart counts its days by, the 30
// days it shows and their figures, where its bands, columns, bars and quota markers
// stand, the tables' cells and the copied rows, and the window's layout table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness/TestSupport.h"
#include "ui/HistoryChartLayout.h"
#include "ui/HistoryLayout.h"
#include "ui/HistoryTable.h"

namespace {

using layout::Rect;
using testsupport::Gbk;

std::string Show(const HistoryDate& d) { return history::DateText(d); }
std::string Show(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(HistoryCalendar, DaysBeforeCrossMonthsYearsAndLeapDays) {
  struct Case {
    HistoryDate from;
    int days;
    HistoryDate expected;
  } const cases[] = {
      {{2024, 3, 5}, 0, {2024, 3, 5}},
      {{2024, 3, 1}, 1, {2024, 2, 29}},     // a leap year
      {{2023, 3, 1}, 1, {2023, 2, 28}},
      {{2100, 3, 1}, 1, {2100, 2, 28}},     // a century that is no leap year
      {{2000, 3, 1}, 1, {2000, 2, 29}},     // one that is
      {{2024, 1, 1}, 1, {2023, 12, 31}},
      {{2024, 1, 15}, 29, {2023, 12, 17}},  // the chart's first day for today
      {{2024, 3, 5}, 29, {2024, 2, 5}},
      {{2024, 12, 31}, 365, {2024, 1, 1}},
      {{2023, 12, 31}, -1, {2024, 1, 1}},   // after
      {{1970, 1, 1}, 1, {1969, 12, 31}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(history::DaysBefore(c.from, c.days)), Show(c.expected)) << Show(c.from) << " - " << c.days;
  }
}

TEST(HistoryChartDays, TheChartEndsTodayAndTakesTheFirstFiguresTheSourceGivesForADay) {
  RecentHistory recent;
  recent.today = {2024, 1, 15};
  recent.days = {
      {{2024, 1, 16}, 99, 0, 0, 1},     // after today: left out
      {{2024, 1, 15}, 7, 1, 0, 493},
      {{2024, 1, 15}, 50, 0, 0, 10},    // the same date again: the first counts
      {{2024, 1, 1}, 3, 0, 0, {}},
      {{2023, 12, 17}, 4, 0, 0, 800},   // the chart's first day
      {{2023, 12, 16}, 99, 0, 0, 1},    // the day before it: left out
      {{2023, 12, 31}, -5, 0, 0, 0},    // a count below none shows as none
  };
  const history::ChartDays days = history::DaysOfChart(recent);
  EXPECT_EQ(Show(days.front().date), "2023-12-17");
  EXPECT_EQ(Show(days.back().date), "2024-01-15");
  EXPECT_EQ(days[29].pushed, 7);
  EXPECT_EQ(days[29].remain, 493);
  EXPECT_EQ(days[15].pushed, 3);  // 1 January
  EXPECT_FALSE(days[15].remain);
  EXPECT_EQ(days[0].pushed, 4);
  EXPECT_EQ(days[14].pushed, 0);  // 31 December
  EXPECT_EQ(days[14].remain, 0);
  int pushed = 0;
  for (const history::ChartDay& day : days) pushed += day.pushed;
  EXPECT_EQ(pushed, 7 + 3 + 4);
  for (int i = 1; i < kHistoryDays; ++i) {
    EXPECT_EQ(Show(history::DaysBefore(days[i].date, 1)), Show(days[i - 1].date)) << "the days run on, one by one";
  }
  EXPECT_EQ(history::ColumnOf(days, {2024, 1, 1}), 15);
  EXPECT_EQ(history::ColumnOf(days, {2024, 1, 16}), std::nullopt);
  EXPECT_EQ(history::ColumnOf(days, {2023, 12, 16}), std::nullopt);
}

TEST(HistoryChartGeometry, TheBandsStackInsideTheChartAndTheColumnsShareItsWidth) {
  struct Case {
    layout::Size size;
    int dpi;
    int textHeight;
  } const cases[] = {{{568, 164}, 96, 13}, {{852, 246}, 144, 20}, {{1136, 328}, 192, 26}, {{1200, 400}, 96, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + " at " + std::to_string(c.dpi));
    const history::ChartGeometry chart = history::LayOutChart(c.size, c.dpi, c.textHeight);
    EXPECT_GT(chart.title.top, 0);
    EXPECT_EQ(chart.title.height(), c.textHeight);
    EXPECT_LT(chart.title.bottom, chart.quota.top);
    EXPECT_LT(chart.quota.bottom, chart.bars.top);
    EXPECT_LT(chart.bars.bottom, chart.dayRow.top);
    EXPECT_EQ(chart.dayRow.bottom, chart.monthRow.top);
    EXPECT_LT(chart.monthRow.bottom, c.size.height);
    EXPECT_GT(chart.bars.height(), c.size.height / 3) << "the bars have too little of the chart";
    EXPECT_EQ(chart.bars.left, layout::Scale(8, c.dpi));
    EXPECT_EQ(chart.bars.right, c.size.width - layout::Scale(8, c.dpi));
    // The columns tile the width, no gap and no overlap, none narrower than another by
    // more than a pixel.
    EXPECT_EQ(history::ColumnRect(chart, 0).left, chart.bars.left);
    EXPECT_EQ(history::ColumnRect(chart, kHistoryDays - 1).right, chart.bars.right);
    for (int i = 1; i < kHistoryDays; ++i) {
      EXPECT_EQ(history::ColumnRect(chart, i).left, history::ColumnRect(chart, i - 1).right);
      EXPECT_LE(std::abs(history::ColumnRect(chart, i).width() - history::ColumnRect(chart, 0).width()), 1);
    }
  }
}

TEST(HistoryChartGeometry, BarsAreAsHighAsTheirDaysAgainstTheLargestAndStandApart) {
  const history::ChartGeometry chart = history::LayOutChart({568, 164}, 96, 13);
  const int band = chart.bars.height();
  struct Case {
    int pushed;
    int most;
    int height;
  } const cases[] = {
      {40, 40, band}, {20, 40, band / 2}, {10, 40, band / 4}, {1, 100000, 1},  // a day with any shows
      {0, 40, 0},     {5, 0, 0},          {50, 40, band},                      // never above its band
  };
  for (const Case& c : cases) {
    const Rect bar = history::BarRect(chart, 3, c.pushed, c.most);
    EXPECT_EQ(bar.height(), c.height) << c.pushed << " of " << c.most;
    if (c.height == 0) continue;
    EXPECT_EQ(bar.bottom, chart.bars.bottom);
    const Rect column = history::ColumnRect(chart, 3);
    EXPECT_GT(bar.left, column.left);
    EXPECT_LT(bar.right, column.right);
    EXPECT_GE(bar.width(), column.width() / 2);
  }
  EXPECT_EQ(history::QuotaY(chart, 500, 500), chart.quota.top);
  EXPECT_EQ(history::QuotaY(chart, 0, 500), chart.quota.bottom);
  EXPECT_EQ(history::QuotaY(chart, 250, 500), chart.quota.bottom - chart.quota.height() / 2);
  EXPECT_EQ(history::QuotaY(chart, 7, 0), chart.quota.bottom);
}

TEST(HistoryChartGeometry, DayLabelsAreThinnedOnlyWhenTheyWouldNotFit) {
  const history::ChartGeometry chart = history::LayOutChart({568, 164}, 96, 13);
  const int column = chart.bars.width() / kHistoryDays;  // 18
  EXPECT_EQ(history::DayLabelStep(chart, column), 1);
  EXPECT_EQ(history::DayLabelStep(chart, column + 1), 2);
  EXPECT_EQ(history::DayLabelStep(chart, column * 2 + 3), 3);
  EXPECT_EQ(history::DayLabelStep(chart, chart.bars.width() + 1), kHistoryDays);
}

TEST(HistoryTable, CellsShowTheDaysAndTheLinesAsTheTablesDo) {
  const HistoryDay day{{2024, 3, 5}, 40, 2, 1, 4294967296LL, 12};
  const std::vector<Text> cells = {history::DayCell(day, history::kDate), history::DayCell(day, history::kPushed),
                                   history::DayCell(day, history::kInvalid), history::DayCell(day, history::kFailed),
                                   history::DayCell(day, history::kRemain), history::DayCell(day, history::kIndexNow),
                                   history::DayCell(day, 6)};
  EXPECT_EQ(cells, (std::vector<Text>{"2024-03-05", "40", "2", "1", "4294967296", "12", ""}));
  EXPECT_EQ(history::DayCell({{987, 1, 2}, 0, 0, 0, {}}, history::kRemain), "");  // no quota told
  EXPECT_EQ(history::DateText({987, 1, 2}), "0987-01-02");
  const HistoryLine line{"09:15:02", "https://admin:secret@quenlo.test/a.html?u=https://b:c@d/", Gbk(u8"提交成功")};
  EXPECT_EQ(history::LineCell(line, history::kTime), "09:15:02");
  EXPECT_EQ(history::LineCell(line, history::kUrl), "https://***@quenlo.test/a.html?u=https://***@d/");
  EXPECT_EQ(history::LineCell(line, history::kOutcome), Gbk(u8"提交成功"));
}

TEST(HistoryTable, CopiedRowsAreTabSeparatedLinesWithNoBreakInsideACell) {
  const std::vector<std::vector<Text>> table = {
      {"a", "b", "c"},
      {"tab\there", "line\r\nbreak", Gbk(u8"校验不通过")},
      {"", "", ""},
  };
  const auto cell = [&](int row, int column) { return table[row][column]; };
  const std::vector<int> rows = {1, 0, 2};
  EXPECT_EQ(history::TabSeparatedRows(rows, 3, cell),
            "tab here\tline  break\t" + Gbk(u8"校验不通过") + "\r\na\tb\tc\r\n\t\t\r\n");
  EXPECT_EQ(history::TabSeparatedRows({}, 3, cell), "");
}

TEST(HistoryLayout, At96DpiTheWindowIsItsDesignAndScaledItsNeighboursKeepTheirGaps) {
  namespace hl = layout::history;
  EXPECT_EQ(hl::MinimumOuter(96), (layout::Size{600, 500}));
  const Rect design[] = {{12, 12, 580, 176}, {12, 184, 580, 298}, {12, 306, 580, 424}, {12, 438, 416, 458},
                         {428, 434, 580, 462}};
  for (int slot = 0; slot < hl::kSlotCount; ++slot) {
    EXPECT_EQ(Show(hl::PlaceControl(static_cast<hl::Slot>(slot), 96, {})), Show(design[slot])) << slot;
  }
  for (const int dpi : {120, 144, 192}) {
    SCOPED_TRACE(dpi);
    for (const layout::Size extra : {layout::Size{}, layout::Size{301, 151}, layout::Size{2, 1}}) {
      const Rect chart = hl::PlaceControl(hl::kChart, dpi, extra);
      const Rect days = hl::PlaceControl(hl::kDays, dpi, extra);
      const Rect lines = hl::PlaceControl(hl::kLines, dpi, extra);
      const Rect button = hl::PlaceControl(hl::kOpenFolder, dpi, extra);
      EXPECT_EQ(days.top - chart.bottom, layout::Scale(184, dpi) - layout::Scale(176, dpi));
      EXPECT_EQ(lines.top - days.bottom, layout::Scale(306, dpi) - layout::Scale(298, dpi));
      EXPECT_EQ(button.right, lines.right);
      EXPECT_EQ(button.width(), layout::Scale(580, dpi) - layout::Scale(428, dpi));
      EXPECT_EQ(chart.right, layout::Scale(580, dpi) + extra.width);
      EXPECT_EQ(lines.bottom, layout::Scale(424, dpi) + extra.height);
    }
    // The columns fit their table beside a scroll bar of the scale's width.
    const int room = layout::Scale(568, dpi) - 4 - layout::Scale(17, dpi);
    int days = 0, lines = 0;
    for (int column = 0; column < 5; ++column) days += hl::DayColumnWidth(column, dpi);
    for (int column = 0; column < 3; ++column) lines += hl::LineColumnWidth(column, dpi, 0);
    EXPECT_LE(days, room);
    EXPECT_LE(lines, room);
    EXPECT_EQ(hl::LineColumnWidth(hl::kLineUrlColumn, dpi, 100), layout::Scale(285, dpi) + 100);
  }
}

}  // namespace
