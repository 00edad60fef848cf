// The history tables' texts (see HistoryTable.h).
#include "ui/HistoryTable.h"

#include <cstdio>
#include <string>

#include "base/HideCredentials.h"

namespace history {

namespace {

Text Digits(long long value) { return std::to_string(value); }

// Appends a cell whose tabs and line breaks become spaces. Those bytes never stand
// inside a GBK pair (a second byte is 0x40 or more), so the bytes are looked at alone.
void AppendCell(Text& out, std::string_view cell) {
  for (const char c : cell) out.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
}

}  // namespace

Text DateText(const HistoryDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

Text DayCell(const HistoryDay& day, int column) {
  switch (column) {
    case kDate:
      return DateText(day.date);
    case kPushed:
      return Digits(day.pushed);
    case kInvalid:
      return Digits(day.invalid);
    case kFailed:
      return Digits(day.failed);
    case kRemain:
      return day.remain ? Digits(*day.remain) : Text();
    case kIndexNow:
      return Digits(day.indexNow);
    default:
      return {};
  }
}

Text LineCell(const HistoryLine& line, int column) {
  switch (column) {
    case kTime:
      return line.time;
    case kUrl:
      return HideCredentials(line.url);
    case kOutcome:
      return line.outcome;
    default:
      return {};
  }
}

Text TabSeparatedRows(std::span<const int> rows, int columns,
                      const std::function<Text(int row, int column)>& cell) {
  Text out;
  for (const int row : rows) {
    for (int column = 0; column < columns; ++column) {
      if (column > 0) out.push_back('\t');
      AppendCell(out, cell(row, column));
    }
    out.append("\r\n");
  }
  return out;
}

}  // namespace history
