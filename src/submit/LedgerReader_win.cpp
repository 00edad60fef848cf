// The ledger's folder read back: the month files that cover the days asked for, each
// read a piece at a time through the pure scanners.
#include "submit/LedgerReader.h"

#include <algorithm>

#include "submit/LedgerFile_win.h"

namespace {

// Calls visit(year, month) for every month from first's to last's.
template <typename Visit>
void EachMonth(const LedgerDate& first, const LedgerDate& last, Visit&& visit) {
  int year = first.year, month = first.month;
  // Only year and month are compared, so 2026-11-30 to 2027-01-01 visits 2026-11, 2026-12 and
  // 2027-01; a first month after the last visits nothing.
  while (year < last.year || (year == last.year && month <= last.month)) {
    visit(year, month);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

}  // namespace

LedgerDaysRead LedgerDays(const std::wstring& folder, const LedgerDate& today, int days) {
  days = std::clamp(days, 1, 3660);
  // Today counts as one of the days: with days 1 first is today itself.
  const LedgerDate first = AddDays(today, -(days - 1));
  // One tally spans all the months, which must be fed oldest first for a day's latest remain to
  // win.
  LedgerTally tally(first, days);
  LedgerDaysRead read;
  EachMonth(first, today, [&](int year, int month) {
    const std::wstring path = LedgerMonthPath(folder, year, month);
    if (ReadLedgerFile(path, [&tally](std::string_view piece) { tally.Feed(piece); }) == LedgerFileRead::kUnread) {
      read.unreadFiles.push_back(path);
    }
    // Without this, a cut last line would be joined to the first line of the next month's file.
    tally.EndOfFile();
  });
  read.days.assign(tally.days().rbegin(), tally.days().rend());
  return read;
}

LedgerEntriesRead LedgerEntriesBetween(const std::wstring& folder, const LedgerDate& first, const LedgerDate& last) {
  LedgerEntriesRead read;
  EachMonth(first, last, [&](int year, int month) {
    const std::wstring path = LedgerMonthPath(folder, year, month);
    // A fresh listing for each month drops a cut last line along with its carry, so EndOfFile is
    // not needed here.
    LedgerListing listing(first, last);
    if (ReadLedgerFile(path, [&listing](std::string_view piece) { listing.Feed(piece); }) == LedgerFileRead::kUnread) {
      read.unreadFiles.push_back(path);
    }
    std::vector<LedgerEntry>& entries = listing.entries();
    // The strings are moved, not copied, as the listing ends with this visit.
    read.entries.insert(read.entries.end(), std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
  });
  return read;
}

LedgerEntriesRead LedgerEntriesOf(const std::wstring& folder, const LedgerDate& day) {
  return LedgerEntriesBetween(folder, day, day);
}
