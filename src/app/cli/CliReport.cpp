// The console program's status words, lines, summary, progress and exit code.
#include "app/cli/CliReport.h"

#include <cstdio>

#include "submit/SubmissionWorker.h"

namespace {

Text OneLine(std::string_view text) {
  Text out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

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

RowStatus ClassifyRow(std::string_view validation, std::string_view returned, bool checkOnly) {
  if (returned == kTextPushed) return RowStatus::kPushed;
  if (returned == kTextRepeated) return RowStatus::kRepeated;
  if (returned == kTextInvalid) return RowStatus::kInvalid;
  // The quota answer and the rows the quota or the stop kept back: not sent, not failed.
  if (returned == kTextQuotaUsedUp || returned == kTextNotSent) return RowStatus::kSkipped;
  if (checkOnly && returned.empty() && validation == kTextValid) return RowStatus::kValid;
  return RowStatus::kFailed;
}

Text RowLine(RowStatus status, std::string_view url, std::string_view validation, std::string_view returned) {
  Text detail(returned);
  if (status == RowStatus::kValid) {
    detail = validation;
  } else if (!validation.empty() && validation != kTextValid) {
    // The validator's error list, or why the exchange failed.
    detail = detail.empty() ? Text(validation) : ConcatText(detail, " ", validation);
  }
  return ConcatText(StatusWord(status), "\t", OneLine(url), "\t", OneLine(detail));
}

std::int64_t StatusCounts::Total() const {
  std::int64_t total = 0;
  for (const auto n : of) total += n;
  return total;
}

Text SummaryLine(const StatusCounts& c, bool checkOnly) {
  auto n = [&](RowStatus s) { return std::to_string(c[s]); };
  if (checkOnly) {
    return ConcatText("校验结束：校验通过 ", n(RowStatus::kValid), " 条，重复提交 ", n(RowStatus::kRepeated),
                      " 条，校验不通过 ", n(RowStatus::kInvalid), " 条，失败 ", n(RowStatus::kFailed), " 条，未提交 ",
                      n(RowStatus::kSkipped), " 条");
  }
  return ConcatText("批量提交结束：提交成功 ", n(RowStatus::kPushed), " 条，重复提交 ", n(RowStatus::kRepeated),
                    " 条，校验不通过 ", n(RowStatus::kInvalid), " 条，失败 ", n(RowStatus::kFailed), " 条，未提交 ",
                    n(RowStatus::kSkipped), " 条");
}

ExitCode BatchExitCode(const StatusCounts& counts, bool quotaUsedUp, bool partialIntake) {
  if (quotaUsedUp) return kExitQuotaUsedUp;
  if (counts[RowStatus::kInvalid] > 0 || counts[RowStatus::kFailed] > 0 || partialIntake) return kExitSomeFailed;
  return kExitAllDone;
}

Text ProgressLine(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) {
  Text line = ConcatText(std::to_string(done), "/", std::to_string(total));
  if (done <= 0 || elapsedMs <= 0) return ConcatText(line, "  -- 条/秒  剩余 --:--");
  const double perSecond = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs);
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", perSecond);
  const auto left = static_cast<std::int64_t>(static_cast<double>(total - done) / perSecond + 0.5);
  return ConcatText(line, "  ", rate, " 条/秒  剩余 ", Clock(left));
}
