// The push ledger as the end-to-end cases read it: today's month file of a program
// folder, and its lines, each checked to be whole.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/TestSupport.h"
#include "submit/LedgerClock.h"
#include "submit/LedgerFile_win.h"
#include "submit/LedgerLine.h"
#include "submit/LedgerReader.h"

namespace e2e {

inline LedgerDate Today() { return SystemLedgerClock().Now().date; }

// The bytes of the month file the programs write today; empty when there is none.
inline std::string TodaysLedgerFile(const std::wstring& folder) {
  const LedgerDate today = Today();
  return testsupport::ReadBytes(LedgerMonthPath(folder, today.year, today.month));
}

// The lines of a month file, every one of them whole: the file begins with its mark and
// header once, ends with a line end, and each line in it is a ledger line of seven
// cells. Empty for no file.
inline std::vector<LedgerEntry> WholeLedgerLines(const std::string& file) {
  if (file.empty()) return {};
  EXPECT_EQ(file.substr(0, LedgerFileStart().size()), LedgerFileStart()) << "no header at the start";
  EXPECT_EQ(file.find(LedgerFileStart().substr(3), LedgerFileStart().size()), std::string::npos) << "a second header";
  EXPECT_TRUE(file.ends_with("\r\n")) << "the file ends in a torn line";
  std::size_t lines = 0;
  for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) ++lines;
  LedgerListing listing({1, 1, 1}, {9999, 12, 31});
  listing.Feed(file);
  EXPECT_EQ(listing.entries().size() + 1, lines) << "a line that is no ledger line";
  return std::move(listing.entries());
}

}  // namespace e2e
