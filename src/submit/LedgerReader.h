// Reading the push ledger (history\YYYY-MM.csv, LedgerLine.h) back: for each day its
// counts, and the lines themselves, for quenlo-cli --history and the history window.
// Reads only the month files that cover the days asked for, a piece at a time, each
// under the lock its writers take, so a line being written is never half read; a line
// without its line end (cut by a power loss) or with fewer than its seven cells is no
// line (an eighth, 引擎, tells an IndexNow line from MIP's; a line without it is MIP's, as
// the files begun before it hold them). Counting scans the bytes and makes no string of a cell. Declared without
// platform headers: the folder functions are built in LedgerReader_win.cpp, the pure
// scanners below them in LedgerReader.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "submit/LedgerDate.h"

// One day's lines, counted.
struct LedgerDay {
  LedgerDate date;
  int accepted = 0;  // 提交成功: "提交成功" or "提交成功，但未写入success.txt"
  int invalid = 0;   // 校验不通过
  // 失败: every other line but a check's "校验通过，未推送" (the validator failed, the
  // endpoint's answer, the quota's words after a validation)
  int failed = 0;
  // 剩余额度: from the day's latest line (the last in the file) that had one.
  std::optional<long long> remain;
  // IndexNow: the IndexNow lines the endpoint accepted ("已提交", "已接收（待验证密钥）").
  // IndexNow lines count in none of the counts above.
  int indexNow = 0;
};

// One line, its cells as the file holds them (UTF-8, unquoted, without the mark in
// front of a cell that would start a formula).
struct LedgerEntry {
  LedgerDate date;
  std::string time;        // "2027-01-02T22:10:05+08:00"
  std::string url;
  std::string validation;  // 校验结果
  std::string push;        // 推送结果
  std::string site;        // 站点
  std::optional<long long> remain;
  std::string program;     // "窗口" or "quenlo-cli"
  std::string engine;      // 引擎: "MIP" (also for a line without the cell) or "IndexNow"
};

struct LedgerDaysRead {
  std::vector<LedgerDay> days;  // every day asked for, newest first; a day without lines reads 0
  std::vector<std::wstring> unreadFiles;  // month files that are there but could not be read
};
struct LedgerEntriesRead {
  std::vector<LedgerEntry> entries;  // oldest first, in the order of the files
  std::vector<std::wstring> unreadFiles;
};

// The days today - (days - 1) to today (days from 1 to 3660) of the ledger in the
// program folder folder: 30 days read at most two month files.
[[nodiscard]] LedgerDaysRead LedgerDays(const std::wstring& folder, const LedgerDate& today, int days);
// The lines of the days first to last (first not after last), or of one day.
[[nodiscard]] LedgerEntriesRead LedgerEntriesBetween(const std::wstring& folder, const LedgerDate& first,
                                                     const LedgerDate& last);
[[nodiscard]] LedgerEntriesRead LedgerEntriesOf(const std::wstring& folder, const LedgerDate& day);

// The pure scanners over a month file's bytes, fed in pieces of any size in the file's
// order (a line across two pieces is joined); the byte order mark and the header line
// are no lines.
class LedgerTally {
 public:
  // Counts the days first to first + count - 1.
  LedgerTally(const LedgerDate& first, int count);
  void Feed(std::string_view bytes);
  // A file's end: a line left without its line end was cut, and is no line.
  void EndOfFile() { carry_.clear(); }
  // The counts of the lines ended so far, oldest first.
  [[nodiscard]] const std::vector<LedgerDay>& days() const { return days_; }

 private:
  void Line(std::string_view line);

  long long firstNumber_ = 0;
  std::vector<LedgerDay> days_;
  std::string carry_;  // a line begun in an earlier piece
  // The date text of the last line and the day it is (-1: none asked for).
  char lastDate_[10] = {};
  int lastIndex_ = -1;
};

class LedgerListing {
 public:
  // The lines of the days first to last.
  LedgerListing(const LedgerDate& first, const LedgerDate& last) : first_(first), last_(last) {}
  void Feed(std::string_view bytes);
  void EndOfFile() { carry_.clear(); }
  // The lines ended so far, in the file's order.
  [[nodiscard]] std::vector<LedgerEntry>& entries() { return entries_; }

 private:
  void Line(std::string_view line);

  LedgerDate first_;
  LedgerDate last_;
  std::vector<LedgerEntry> entries_;
  std::string carry_;
};
