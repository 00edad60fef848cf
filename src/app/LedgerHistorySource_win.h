// The history the program's window shows ("推送记录…"): the push ledger in the program's
// folder (history\YYYY-MM.csv), read on the submit floor, handed to the history window
// in its own terms (GBK texts, its dates). Each ask reads the files anew, so the window
// shows what both programs have written until it opened, and a day's lines when the
// day is selected.
#pragma once

#include <string>

#include "ui/HistoryModel.h"

class LedgerHistorySource final : public HistorySource {
 public:
  // The ledger of the program's own folder.
  LedgerHistorySource();
  // The ledger in folder (a program folder, without its trailing backslash).
  explicit LedgerHistorySource(std::wstring folder) : folder_(std::move(folder)) {}

  // Today by the local clock, and the counts of the days up to it that have lines,
  // newest first.
  [[nodiscard]] RecentHistory RecentDays(int count) override;
  // The day's lines in the order written: the time of day, the URL and the push outcome.
  [[nodiscard]] std::vector<HistoryLine> LinesOf(const HistoryDate& day) override;
  // The folder "history" in the program's folder.
  [[nodiscard]] std::wstring Folder() override;

 private:
  std::wstring folder_;
};
