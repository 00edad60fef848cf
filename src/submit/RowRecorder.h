// The record of a batch's rows beside the log of accepted pushes, as the batch engine
// sees it: every row the batch started is handed over as it ends (the record keeps the
// ones it wants), and each batch's summary carries the record's count of the day.
// Called on worker threads, several at once.
#pragma once

#include <optional>
#include <string_view>

#include "submit/BatchReport.h"
#include "submit/IndexNowReport.h"

class RowRecorder {
 public:
  virtual ~RowRecorder() = default;
  // A started row ended, in a batch over endpoint (checkOnly: validating only). False
  // when the record should hold a line of the row and could not take it.
  virtual bool Record(const RowReport& report, std::string_view endpoint, bool checkOnly) = 0;
  // A row's IndexNow outcome at the batch's end (row is the row's own report), from a
  // batch whose IndexNow endpoint is indexNowUrl. False as Record.
  virtual bool RecordIndexNow(const RowReport& row, const IndexNowRowReport& report, std::string_view indexNowUrl) {
    (void)row;
    (void)report;
    (void)indexNowUrl;
    return true;
  }
  // The rows accepted on today's local date that the record holds, by every program that
  // shares it; none when it could not be read.
  [[nodiscard]] virtual std::optional<int> AcceptedToday() = 0;
};
