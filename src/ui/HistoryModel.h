// What the history window ("推送记录") shows and the source it asks for it: a day's
// counts and the quota it last knew, one day's lines, and the folder the history's
// files are in. The window knows no file: whoever makes it hands it a source (the
// program's reads the ledger; a test's holds days of its own). Plain C++.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"

// A calendar day of the ledger's (local) time.
struct HistoryDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  auto operator<=>(const HistoryDate&) const = default;
};

// One day of the ledger: its rows counted by outcome, and the quota left that the
// day's last accepted push told (none when no push of the day told one).
struct HistoryDay {
  HistoryDate date;
  int pushed = 0;   // 提交成功: the endpoint accepted the push
  int invalid = 0;  // 校验不通过: the validator found the page invalid
  int failed = 0;   // 失败: no verdict, or the push was not accepted
  std::optional<long long> remain;  // 剩余额度
  int indexNow = 0;  // IndexNow: the IndexNow submissions the endpoint accepted
  bool operator==(const HistoryDay&) const = default;
};

// One row of a day's ledger as the window lists it.
struct HistoryLine {
  Text time;     // as the ledger writes it (GBK)
  Text url;      // the address as pushed; the window hides its user name and password
  Text outcome;  // what happened to it, in the ledger's words
  bool operator==(const HistoryLine&) const = default;
};

// The days the window shows and the day they end with.
struct RecentHistory {
  HistoryDate today;
  std::vector<HistoryDay> days;  // newest first
};

// The window shows this many days, today the last of them.
inline constexpr int kHistoryDays = 30;

// What the window asks, on the UI thread: the recent days once when it opens, a day's
// lines each time that day is selected (and only then), the folder when its button is
// pressed. Each answer is a copy the window keeps; a source keeps nothing of the window.
class HistorySource {
 public:
  virtual ~HistorySource() = default;
  // The days of the last `count` (today and the count - 1 days before it) that have
  // lines, newest first; today is the source's own date.
  [[nodiscard]] virtual RecentHistory RecentDays(int count) = 0;
  // One day's lines, in the order the ledger has them (oldest first).
  [[nodiscard]] virtual std::vector<HistoryLine> LinesOf(const HistoryDate& day) = 0;
  // The folder that holds the history's files, as a path Explorer opens; it may not
  // exist yet.
  [[nodiscard]] virtual std::wstring Folder() = 0;
};
