// What the console program prints: one line per row, the summary, the progress line,
// and the exit code the run ends with. Pure: the batch's reports in, GBK text out.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/Text.h"
#include "submit/BatchReport.h"

enum class RowStatus { kPushed, kRepeated, kInvalid, kFailed, kSkipped, kValid };

// The word that starts a row's line.
[[nodiscard]] std::string_view StatusWord(RowStatus status);

// The status of a row that ended so. The quota and the stop skip a row: it was not
// accepted, and the next run tries it again.
[[nodiscard]] RowStatus StatusOf(RowOutcome outcome);

// STATUS<TAB>URL<TAB>DETAIL<TAB>INDEXNOW, without a line end. The detail is the
// returned-data cell, followed by the validator's answer or failure when that is what
// explains the row; INDEXNOW is the row's IndexNow text, empty when it has none. Tabs
// and line breaks inside the URL or a cell become spaces, so a row stays one line; a
// URL's user name and password show as "***".
[[nodiscard]] Text RowLine(RowStatus status, std::string_view url, std::string_view validation,
                           std::string_view returned, std::string_view indexNow = {});

// The closing line: the window's summary words (with the quota left when the batch
// learnt it), or for a check the same counts with the rows found valid in place of the
// pushed ones.
[[nodiscard]] Text SummaryLine(const BatchSummary& summary, bool checkOnly);

enum ExitCode : int {
  kExitAllDone = 0,       // every row pushed or repeated (or, checking, valid)
  kExitSomeFailed = 1,    // some row invalid or failed
  kExitQuotaUsedUp = 2,   // the day's quota ran out
  kExitBadArguments = 3,  // bad arguments or settings, or the endpoint refused the site or the token
  kExitSourceUnread = 4,  // the sitemap or a file could not be read
};

// The code a finished batch ends with: a refused site or token over the quota over
// failures (an IndexNow submission that failed among them) over success. A stopped
// batch ends like any other; its skipped rows alone do not make it a failure, but a row
// another program kept to the end does (nobody has pushed it).
// quotaAnswered: some row got the quota answer (also when a stop came first).
// partialIntake: a part of the source (a sitemap of an index) could not be read.
[[nodiscard]] ExitCode BatchExitCode(const BatchSummary& summary, bool quotaAnswered, bool partialIntake);

// "done/total, rows per second, time left", for the progress line on a console.
[[nodiscard]] Text ProgressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs);
