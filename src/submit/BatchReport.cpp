// The counts of a batch and the summary line the user reads at its end.
#include "submit/BatchReport.h"

#include <string>

bool ReadsAccepted(std::string_view returned) { return returned == kTextPushed || returned == kTextPushedNotLogged; }

void CountOutcome(BatchSummary& summary, RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::kPushed: ++summary.pushed; break;
    case RowOutcome::kRepeated: ++summary.repeated; break;
    case RowOutcome::kInvalid: ++summary.invalid; break;
    case RowOutcome::kValidatorFailed:
    case RowOutcome::kPushRejected:
    case RowOutcome::kNotConvertible: ++summary.failed; break;
    case RowOutcome::kQuotaUsedUp:
    case RowOutcome::kNotSent: ++summary.notSent; break;
    case RowOutcome::kHeldElsewhere:
      ++summary.notSent;
      ++summary.heldElsewhere;
      break;
    case RowOutcome::kValid: ++summary.valid; break;
  }
}

RowReport UnstartedRow(int row, RowOutcome outcome) {
  RowReport report;
  report.row = row;
  report.outcome = outcome;
  report.returned = Text(outcome == RowOutcome::kQuotaUsedUp ? kTextQuotaUsedUp : kTextNotSent);
  return report;
}

namespace {

// What every summary ends with: the quota left, the ledger's count of the day, and
// whether the ledger missed a row; last, with IndexNow on, its count (its own clause
// after a full-width semicolon, so the day's counts before it stay the MIP pushes').
Text Endings(const BatchSummary& s) {
  Text indexNow;
  if (s.indexNowOn) {
    indexNow = ConcatText("；IndexNow 已提交 ", std::to_string(s.indexNowSubmitted), " 条");
    if (s.indexNowFailed > 0) indexNow = ConcatText(indexNow, "，失败 ", std::to_string(s.indexNowFailed), " 条");
  }
  const Text remain = s.remain ? ConcatText("，今日剩余额度 ", std::to_string(*s.remain), " 条") : Text();
  const Text today = s.acceptedToday ? ConcatText("，今日共提交成功 ", std::to_string(*s.acceptedToday), " 条") : Text();
  return ConcatText(remain, today, s.ledgerMissed ? std::string_view("（推送记录未能写入）") : std::string_view(),
                    indexNow);
}

}  // namespace

Text SummaryText(const BatchSummary& s) {
  const Text refused = s.refusal ? ConcatText("接口拒绝了本站点或 token，已停止：", *s.refusal, "\r\n") : Text();
  return ConcatText(refused, "批量提交结束：提交成功 ", std::to_string(s.pushed), " 条，重复提交 ", std::to_string(s.repeated),
                    " 条，校验不通过 ", std::to_string(s.invalid), " 条，失败 ", std::to_string(s.failed),
                    " 条，未提交 ", std::to_string(s.notSent), " 条", Endings(s));
}

Text CheckSummaryText(const BatchSummary& s) {
  return ConcatText("校验结束：校验通过 ", std::to_string(s.valid), " 条，重复提交 ", std::to_string(s.repeated),
                    " 条，校验不通过 ", std::to_string(s.invalid), " 条，失败 ", std::to_string(s.failed),
                    " 条，未提交 ", std::to_string(s.notSent), " 条", Endings(s));
}
