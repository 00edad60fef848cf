// Day numbers after the civil-from-days method: years counted in 400-year eras that
// start on March 1st, so a leap day is the last day of its year.
#include "submit/LedgerDate.h"

#include <cstdio>

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes the table by month - 1, so month must already be 1 to 12; IsRealDate checks that
  // first.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The count ASCII digits at text[at] as a number, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  // Checked before the loop, so text[i] stays inside the text.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

long long DayNumber(const LedgerDate& date) {
  // January and February count to the year before: 2027-01-02 has y = 2026.
  const long long y = date.year - (date.month <= 2 ? 1 : 0);
  // Integer division truncates toward zero, so a negative y is shifted first to round down: y = -1
  // gives era -1, not 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const long long m = date.month;
  // Days before the month, counted from March: April has m - 3 = 1, and (153 + 2) / 5 = 31.
  const long long dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 146097 days make an era; 719468 is the count from 0000-03-01 to 1970-01-01, which so becomes
  // day 0.
  return era * 146097 + dayOfEra - 719468;
}

LedgerDate DateOfDayNumber(long long number) {
  const long long z = number + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  // Takes the leap days out before dividing by 365: day 1460, the fourth year's leap day, gives
  // 1459 / 365 = 3, where 1460 / 365 would give 4.
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts DayNumber's month formula: day 31 gives 157 / 153 = 1, April, and the day below
  // becomes 31 - 31 + 1 = 1.
  const long long mp = (5 * dayOfYear + 2) / 153;
  LedgerDate date;
  date.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

LedgerDate AddDays(const LedgerDate& date, long long days) { return DateOfDayNumber(DayNumber(date) + days); }

bool IsRealDate(const LedgerDate& date) {
  // The month's range is tested before DaysInMonth is called.
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= DaysInMonth(date.year, date.month);
}

std::string LedgerDateText(const LedgerDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::optional<LedgerDate> ParseLedgerDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // A part with a non-digit becomes -1, which IsRealDate refuses along with days such as 02-30.
  const LedgerDate date{Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)};
  if (!IsRealDate(date)) return std::nullopt;
  return date;
}

std::string LedgerTimeText(const LocalStamp& stamp) {
  // The sign is written apart: -90 minutes becomes 90, then "-01:30".
  const int offset = stamp.offsetMinutes < 0 ? -stamp.offsetMinutes : stamp.offsetMinutes;
  char text[40];
  std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d%c%02d:%02d", LedgerDateText(stamp.date).c_str(), stamp.hour,
                stamp.minute, stamp.second, stamp.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

std::string LedgerMonthFileName(int year, int month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d.csv", year, month);
  return text;
}
