// Calendar days and local times as the push ledger writes and reads them: the local
// date of a line picks its month file, and a reader walks whole days. Plain C++ (the
// proleptic Gregorian calendar), so the reader's day arithmetic is tested natively.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

// A local calendar day.
struct LedgerDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's length
  friend auto operator<=>(const LedgerDate&, const LedgerDate&) = default;
};

// A local time with the offset from UTC it had at that moment (daylight saving
// included): what the ledger writes as 2027-01-02T22:10:05+08:00.
struct LocalStamp {
  LedgerDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int offsetMinutes = 0;  // local time less UTC: +480 for UTC+8, -300 for UTC-5
};

// Days since 1970-01-01 (negative before it), and the day so numbered.
[[nodiscard]] long long DayNumber(const LedgerDate& date);
[[nodiscard]] LedgerDate DateOfDayNumber(long long number);
[[nodiscard]] LedgerDate AddDays(const LedgerDate& date, long long days);
// Whether the day exists (a year from 1 to 9999).
[[nodiscard]] bool IsRealDate(const LedgerDate& date);

// "2027-01-02"; and back, only from exactly that form of a real day.
[[nodiscard]] std::string LedgerDateText(const LedgerDate& date);
[[nodiscard]] std::optional<LedgerDate> ParseLedgerDate(std::string_view text);
// "2027-01-02T22:10:05+08:00" (the offset "+00:00" at UTC, "-05:00" west of it).
[[nodiscard]] std::string LedgerTimeText(const LocalStamp& stamp);
// A month file's name: "2027-01.csv".
[[nodiscard]] std::string LedgerMonthFileName(int year, int month);
