// The end of a batch with IndexNow on: the rows that passed (and those logged before)
// submitted to the IndexNow endpoint, host by host, once each host's key file has shown
// the key, at most 10,000 URLs a request; indexnow.txt (a LogPort: the holds keep two
// programs on one folder from submitting one URL at once) says which were submitted in
// an earlier batch, and takes the URLs the endpoint accepted. One short function over a
// ports interface, as SubmitRow is: the program's ports go over the network floor, the
// tests' over a stand-in and a clock of their own.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "submit/BatchReport.h"
#include "submit/IndexNowReport.h"
#include "submit/LogPort.h"

// The key file is a few bytes: a longer one is no key file. It comes within
// kKeyFileDeadline; one request to the endpoint within kIndexNowRequestDeadline.
inline constexpr std::size_t kKeyFileMostBytes = 4096;
inline constexpr std::chrono::milliseconds kKeyFileDeadline{15000};
inline constexpr std::chrono::seconds kIndexNowRequestDeadline{60};
inline constexpr std::size_t kIndexNowAnswerMostBytes = 64 * 1024;
// Once the batch is stopped (a stop, or the window closing) the whole step ends within
// this of the stop: the window's close waits a request's deadline and a little more.
inline constexpr std::chrono::seconds kIndexNowAfterStop{60};

// A key file's GET: the body when it came whole, else why not (GBK).
struct KeyFileGot {
  bool got = false;
  std::string body;
  Text failure;
};

// A JSON POST's answer: the status (0 when no answer came whole), the status line or the
// network's failure text (GBK), and the Retry-After header's value.
struct IndexNowPosted {
  int status = 0;
  Text statusText;
  Text retryAfter;
};

// The network's part, used by one thread. Addresses are GBK (as the settings and the
// network floor take them), the body UTF-8.
class IndexNowExchange {
 public:
  virtual ~IndexNowExchange() = default;
  [[nodiscard]] virtual KeyFileGot GetKeyFile(std::string_view address, std::chrono::milliseconds deadline) = 0;
  [[nodiscard]] virtual IndexNowPosted PostJson(std::string_view url, std::string_view body,
                                                std::chrono::seconds deadline) = 0;
};

// Everything the step needs of its batch and the world.
class IndexNowPorts : public IndexNowExchange {
 public:
  // GBK to UTF-8; empty for a text that is no GBK.
  [[nodiscard]] virtual Text ToUtf8(std::string_view text) = 0;
  [[nodiscard]] virtual Text FromUtf8(std::string_view text) = 0;
  [[nodiscard]] virtual std::chrono::steady_clock::time_point Now() = 0;
  // Waits for the time given, or less once the batch is stopped: false then.
  [[nodiscard]] virtual bool WaitFor(std::chrono::milliseconds wait) = 0;
  // When the batch was stopped; none while it was not.
  [[nodiscard]] virtual std::optional<std::chrono::steady_clock::time_point> StoppedAt() = 0;
};

// One row that IndexNow takes up: its place in the job and its URL (GBK).
struct IndexNowRow {
  int row = -1;
  Text url;
};

struct IndexNowResult {
  std::vector<IndexNowRowReport> reports;  // one per row given, in the rows' order
  int submitted = 0;                       // kSubmitted and kReceived
  int failed = 0;                          // kFailed
  std::vector<BatchSummary::IndexNowKeyProblem> keyProblems;
};

// Submits the rows' URLs. The rows logged in indexnow.txt read kAlreadySubmitted and are
// not sent; a URL that two rows hold goes once, both rows reading its outcome. A host
// whose key file is missing or holds another text sends nothing, its rows failing with
// the reason, which keyProblems names with the host. A URL outside the set key
// location's folder fails alone. 200 and 202 log their URLs; a 429 is tried again at
// most kIndexNowRetries times after its wait (IndexNowRetryWait), not after a stop. The
// stop (the `stop` flag, which the holds' waits watch too) sends on what is left within
// kIndexNowAfterStop of it; a request that would not fit in what is left is not sent.
[[nodiscard]] IndexNowResult RunIndexNow(std::span<const IndexNowRow> rows, const IndexNowSettings& settings,
                                         IndexNowPorts& ports, LogPort& log, const std::atomic<bool>& stop);
