// The console program's command line: what it asks for, and what is taken from the
// settings file when the command line leaves it out. Pure: the arguments come in as
// the wide strings the system hands over, and stay wide, so any folder name works.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Text.h"
#include "submit/IndexNowReport.h"
#include "submit/LedgerDate.h"
#include "submit/ThreadCount.h"

struct CliOptions {
  std::wstring folder;                   // --dir; empty: the program's own folder
  std::optional<std::wstring> sitemap;   // --sitemap
  std::vector<std::wstring> files;       // --file, one or more
  std::optional<std::wstring> endpoint;  // --endpoint
  std::optional<int> threads;            // --threads
  bool checkOnly = false;
  bool quiet = false;
  bool noIndexNow = false;  // --no-indexnow: this run submits nothing to IndexNow
  bool help = false;
  bool version = false;  // --version: the program's version, nothing else
  // --history: the push ledger's days (--days, 30 when not given), or with --urls its
  // lines from the day --since to today. Nothing else is done: no batch runs.
  bool history = false;
  std::optional<int> days;
  bool urls = false;
  std::optional<LedgerDate> since;
};

// The days --history shows when --days is not given, and the most it may be given.
inline constexpr int kHistoryDefaultDays = 30;
inline constexpr int kHistoryMostDays = 3660;

struct CliParse {
  CliOptions options;
  std::wstring error;  // empty when the arguments are sound
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// The arguments after the program's name. Options take their value as the next
// argument or after "="; --file takes every following argument up to the next option.
// --history goes with --dir and its own options only: --days N (1 to 3660), or --urls
// with --since YYYY-MM-DD (a real day).
[[nodiscard]] CliParse ParseCliArguments(std::span<const std::wstring> args);

// What the settings file holds for the run, already read (the threads value already
// checked: a missing or bad one gives its default).
struct CliDefaults {
  std::wstring apiurl;
  std::wstring xmlurl;
  int threads = kDefaultThreads;
  // IndexNow's keys as the file has them (GBK); the key empty: IndexNow is off.
  Text indexNowKey;
  Text indexNowKeyLocation;
  Text indexNowUrl;
};

// One run, complete: where the rows come from, where they go, how many at once.
struct CliPlan {
  std::optional<std::wstring> sitemap;  // the rows come from this sitemap ...
  std::vector<std::wstring> files;      // ... or from these files
  std::wstring endpoint;
  int threads = kDefaultThreads;
  bool checkOnly = false;
  bool quiet = false;
  // IndexNow for the rows that pass: on when the settings hold a sound key, and neither
  // --no-indexnow nor --check-only is given.
  std::optional<IndexNowSettings> indexNow;
  // Why the settings' IndexNow is off for the run although a key is set (GBK), for
  // standard error: the key or the key location breaks its rule. Empty otherwise.
  Text indexNowWarning;
};

struct CliResolve {
  CliPlan plan;
  std::wstring error;
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// The command line over the settings: --endpoint over apiurl, --threads over threads,
// --sitemap or --file over xmlurl. The settings file is only read, never written.
// IndexNow comes from indexnow_key, indexnow_keylocation and indexnow_url (its default
// when empty); a key that breaks the rule (or a key location that is no http or https
// address) turns IndexNow off for the run with a warning rather than stopping the run:
// the MIP pushes still go, and nothing goes to IndexNow with a key it would refuse.
[[nodiscard]] CliResolve ResolveCliPlan(const CliOptions& options, const CliDefaults& defaults);

// The text shown with a bad command line and for --help.
[[nodiscard]] const std::wstring& CliUsageText();

// The line --version prints: "quenlo-cli 1.1.0 (<commit>)".
[[nodiscard]] std::wstring CliVersionLine();
