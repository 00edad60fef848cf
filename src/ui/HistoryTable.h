// The history window's two tables as text: each cell as the list shows it and the
// selected rows as a copy puts them on the clipboard. Plain C++.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "base/Text.h"
#include "ui/HistoryModel.h"

namespace history {

// The columns of the days table and of the lines table (HistoryLayout.h has their
// headers and widths).
enum DayColumn : int { kDate, kPushed, kInvalid, kFailed, kRemain, kIndexNow, kDayColumnCount };
enum LineColumn : int { kTime, kUrl, kOutcome, kLineColumnCount };

// YYYY-MM-DD.
[[nodiscard]] Text DateText(const HistoryDate& date);
// A cell of the days table; the quota left is empty while the day knew none.
[[nodiscard]] Text DayCell(const HistoryDay& day, int column);
// A cell of the lines table; an address shows no user name or password (***@).
[[nodiscard]] Text LineCell(const HistoryLine& line, int column);

// The rows, one line each ending in CR LF, their cells (as cell(row, column) gives
// them) between tabs; a tab or line break inside a cell becomes a space, so every row
// stays one line of as many cells as the table has columns.
[[nodiscard]] Text TabSeparatedRows(std::span<const int> rows, int columns,
                                    const std::function<Text(int row, int column)>& cell);

}  // namespace history
