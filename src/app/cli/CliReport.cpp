// The console program's status words, lines, summary, progress and exit code.
#include "app/cli/CliReport.h"

#include <cstdio>
#include <string>

#include "base/HideCredentials.h"

namespace {

// Turns batch results into the words, lines and exit code the console program gives back. A row's
// outcome is first reduced to a status, whose word then opens a tab-separated line; the summary,
// exit code and progress text are each worked out from counts alone. Nothing here keeps state or
// prints, so the functions can be called in any order.
Text OneLine(std::string_view text) {
  Text out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// Hours appear only when there are some: 65 gives "1:05", 3725 gives "1:02:05".
Text Clock(std::int64_t seconds) {
  char buffer[32];
  const auto h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  if (h > 0) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(h), static_cast<long long>(m),
                  static_cast<long long>(s));
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
  }
  return buffer;
}

}  // namespace

std::string_view StatusWord(RowStatus status) {
  switch (status) {
    case RowStatus::kPushed: return "pushed";
    case RowStatus::kRepeated: return "repeated";
    case RowStatus::kInvalid: return "invalid";
    case RowStatus::kFailed: return "failed";
    case RowStatus::kSkipped: return "skipped";
    case RowStatus::kValid: return "valid";
  }
  return "failed";
}

// Several outcomes share one status, so the detail column has to tell them apart. There is no
// default label; a value outside the enum falls through to failed.
RowStatus StatusOf(RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::kPushed: return RowStatus::kPushed;
    case RowOutcome::kRepeated: return RowStatus::kRepeated;
    case RowOutcome::kInvalid: return RowStatus::kInvalid;
    case RowOutcome::kValidatorFailed:
    case RowOutcome::kPushRejected:
    case RowOutcome::kNotConvertible: return RowStatus::kFailed;
    case RowOutcome::kQuotaUsedUp:
    case RowOutcome::kNotSent:
    case RowOutcome::kHeldElsewhere: return RowStatus::kSkipped;
    case RowOutcome::kValid: return RowStatus::kValid;
  }
  return RowStatus::kFailed;
}

Text RowLine(RowStatus status, std::string_view url, std::string_view validation, std::string_view returned,
             std::string_view indexNow) {
  Text detail(returned);
  if (status == RowStatus::kValid) {
    detail = validation;
  } else if (!validation.empty() && validation != kTextValid) {
    // The validator's error list, or why the exchange failed.
    detail = detail.empty() ? Text(validation) : ConcatText(detail, " ", validation);
  }
  return HideCredentials(
      ConcatText(StatusWord(status), "\t", OneLine(url), "\t", OneLine(detail), "\t", OneLine(indexNow)));
}

Text SummaryLine(const BatchSummary& s, bool checkOnly) { return checkOnly ? CheckSummaryText(s) : SummaryText(s); }

ExitCode BatchExitCode(const BatchSummary& summary, bool quotaAnswered, bool partialIntake) {
  // The endpoint refused the site or the token: a setting to mend before any page goes.
  if (summary.refusal) return kExitBadArguments;
  if (quotaAnswered || summary.end == BatchEnd::kQuota) return kExitQuotaUsedUp;
  // A URL another program kept to the end was pushed by nobody here: not all done.
  if (summary.invalid > 0 || summary.failed > 0 || summary.heldElsewhere > 0 || summary.indexNowFailed > 0 ||
      partialIntake) {
    return kExitSomeFailed;
  }
  return kExitAllDone;
}

Text ProgressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) {
  Text line = ConcatText(std::to_string(done), "/", std::to_string(total));
  // Without a finished row or elapsed time there is no rate, and the division below would be by
  // zero.
  if (done <= 0 || elapsedMs <= 0) return ConcatText(line, "  -- 条/秒  剩余 --:--");
  const double perSecond = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs);
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", perSecond);
  // The rate is the average since the start. With 30 of 100 done in 12000 ms it is 2.5 a second,
  // so the remaining 70 take 28 seconds, shown as "0:28"; adding 0.5 rounds to the nearest second.
  const auto left = static_cast<std::int64_t>(static_cast<double>(total - done) / perSecond + 0.5);
  return ConcatText(line, "  ", rate, " 条/秒  剩余 ", Clock(left));
}
