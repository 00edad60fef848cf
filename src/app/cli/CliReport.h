// What the console program prints: one line per row, the summary, the progress line,
// and the exit code the run ends with. Pure: the rows' cells in, GBK text out.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/Text.h"

enum class RowStatus { kPushed, kRepeated, kInvalid, kFailed, kSkipped, kValid };

// The word that starts a row's line.
[[nodiscard]] std::string_view StatusWord(RowStatus status);

// A finished row's status from its two result cells, as the worker and the batch left
// them. checkOnly: the row was validated and not pushed.
[[nodiscard]] RowStatus ClassifyRow(std::string_view validation, std::string_view returned, bool checkOnly);

// STATUS<TAB>URL<TAB>DETAIL, without a line end. The detail is the returned-data cell,
// followed by the validator's answer or failure when that is what explains the row.
// Tabs and line breaks inside the URL or a cell become spaces, so a row stays one line.
[[nodiscard]] Text RowLine(RowStatus status, std::string_view url, std::string_view validation,
                           std::string_view returned);

// How many rows ended with each status, indexed by RowStatus.
struct StatusCounts {
  std::array<std::int64_t, 6> of{};
  void Add(RowStatus status) { ++of[static_cast<std::size_t>(status)]; }
  [[nodiscard]] std::int64_t operator[](RowStatus status) const { return of[static_cast<std::size_t>(status)]; }
  [[nodiscard]] std::int64_t Total() const;
};

// The closing line, with the same words as the window's summary box.
[[nodiscard]] Text SummaryLine(const StatusCounts& counts, bool checkOnly);

enum ExitCode : int {
  kExitAllDone = 0,        // every row pushed or repeated (or, checking, valid)
  kExitSomeFailed = 1,     // some row invalid or failed
  kExitQuotaUsedUp = 2,    // the day's quota ran out
  kExitBadArguments = 3,   // bad arguments or settings
  kExitSourceUnread = 4,   // the sitemap or a file could not be read
};

// The code a finished batch ends with: the quota over failures over success. A stopped
// batch ends like any other; its skipped rows alone do not make it a failure.
// partialIntake: some part of the source (a sitemap of an index) could not be read.
[[nodiscard]] ExitCode BatchExitCode(const StatusCounts& counts, bool quotaUsedUp, bool partialIntake);

// "done/total, rows per second, time left", for the progress line on a console.
[[nodiscard]] Text ProgressLine(std::int64_t done, std::int64_t total, std::int64_t elapsedMs);
