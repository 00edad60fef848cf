// The history the program's window shows ("推送记录…").
//
// WIRING POINT: this is where the ledger's reader (the history\YYYY-MM.csv files beside
// the program, read on the submit floor) is connected to the history window. Until it
// is, this source reads nothing: the window opens on an empty history (no days, no
// lines) with today's date and the folder the ledger's files go in.
#pragma once

#include "ui/HistoryModel.h"

class EmptyHistorySource final : public HistorySource {
 public:
  // Today by the local clock; no days.
  [[nodiscard]] RecentHistory RecentDays(int count) override;
  // No lines for any day.
  [[nodiscard]] std::vector<HistoryLine> LinesOf(const HistoryDate& day) override;
  // The folder "history" beside the program.
  [[nodiscard]] std::wstring Folder() override;
};
