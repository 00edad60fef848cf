// The push ledger: history\YYYY-MM.csv in the program's folder, one line for every row
// that reached the validator (LedgerLine.h), in the month file of the local date the row
// ended on, and one for every IndexNow outcome that sent something. The window and the console program append to one month's file at once as
// they share success.txt: each line goes in one write at the file's true end under a
// byte-range lock far past the end, and is flushed; a file is begun (its byte order mark
// and header) by whichever program writes to it first, once. The ledger is a record,
// not the guard against pushing twice (success.txt is): a line it could not take costs
// the batch nothing but the summary's note. Declared without platform headers; built in
// PushLedger_win.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "submit/LedgerClock.h"
#include "submit/LedgerLine.h"
#include "submit/RowRecorder.h"

class PushLedger final : public RowRecorder {
 public:
  // The ledger of the program folder folder, its lines written as program's. The clock
  // (the system's when null) must outlive the ledger. Nothing is opened or made yet.
  PushLedger(std::wstring folder, LedgerProgram program, LedgerClock* clock = nullptr);
  ~PushLedger() override;
  PushLedger(const PushLedger&) = delete;
  PushLedger& operator=(const PushLedger&) = delete;

  // The line of a row that reaches the ledger (ReachesLedger), at the clock's time now;
  // true without a line for any other row. False when the line is not in the file, or
  // the system could not put it on the disk. The history folder and the month file are
  // made when missing.
  bool Record(const RowReport& report, std::string_view endpoint, bool checkOnly) override;
  // The IndexNow line of the row's outcome (IndexNowLedgerLineOf), at the clock's time.
  bool RecordIndexNow(const RowReport& row, const IndexNowRowReport& report, std::string_view indexNowUrl) override;
  // The accepted lines (提交成功, or its form without the success.txt line) of the
  // clock's date today in this month's file; 0 without the file; none when the file is
  // there but could not be read.
  [[nodiscard]] std::optional<int> AcceptedToday() override;

  // Appends one line as it is (UTF-8, ending in CR LF) to the month file of date: what
  // Record does once the line is made.
  bool Append(const LedgerDate& date, std::string_view line);
  // Lets the open month file go; a later line opens it again.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
