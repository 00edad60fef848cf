// The ledger's days and lines in the history window's terms.
#include "app/LedgerHistorySource_win.h"

#include "base/Files.h"
#include "base/Encoding.h"
#include "submit/LedgerClock.h"
#include "submit/LedgerReader.h"

namespace {

LedgerDate LedgerDateOf(const HistoryDate& d) { return {d.year, d.month, d.day}; }
HistoryDate HistoryDateOf(const LedgerDate& d) { return {d.year, d.month, d.day}; }

// "2027-01-02T22:10:05+08:00" shows as its time of day, "22:10:05".
Text TimeOfDay(std::string_view stamp) {
  const std::size_t t = stamp.find('T');
  return t == std::string_view::npos ? Text(stamp) : Text(stamp.substr(t + 1, 8));
}

}  // namespace

LedgerHistorySource::LedgerHistorySource() : folder_(RunDirectory()) {}

RecentHistory LedgerHistorySource::RecentDays(int count) {
  const LedgerDate today = SystemLedgerClock().Now().date;
  RecentHistory recent;
  recent.today = HistoryDateOf(today);
  if (count < 1) return recent;
  const LedgerDaysRead read = LedgerDays(folder_, today, count);
  recent.days.reserve(read.days.size());
  // The days the ledger has something to say of: a table of days without lines says
  // nothing (the chart draws those as empty all the same).
  for (const LedgerDay& day : read.days) {
    if (day.accepted == 0 && day.invalid == 0 && day.failed == 0 && !day.remain && day.indexNow == 0) continue;
    recent.days.push_back({HistoryDateOf(day.date), day.accepted, day.invalid, day.failed, day.remain, day.indexNow});
  }
  return recent;
}

std::vector<HistoryLine> LedgerHistorySource::LinesOf(const HistoryDate& day) {
  LedgerEntriesRead read = LedgerEntriesOf(folder_, LedgerDateOf(day));
  std::vector<HistoryLine> lines;
  lines.reserve(read.entries.size());
  for (const LedgerEntry& entry : read.entries) {
    // An IndexNow line says so before its outcome, beside the MIP lines of its row.
    Text outcome = GbkFromUtf8OrPercent(entry.push);
    if (entry.engine == "IndexNow") outcome = ConcatText("IndexNow ", outcome);
    lines.push_back({TimeOfDay(entry.time), GbkFromUtf8OrPercent(entry.url), std::move(outcome)});
  }
  return lines;
}

std::wstring LedgerHistorySource::Folder() { return folder_ + L"\\history"; }
