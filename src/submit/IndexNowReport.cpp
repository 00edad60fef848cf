// Which rows IndexNow takes up, and the box that names the hosts a key file kept back.
#include "submit/IndexNowReport.h"

bool TakenUpByIndexNow(const RowReport& report) {
  if (report.outcome == RowOutcome::kValid) return false;  // a check submits nothing
  if (report.outcome == RowOutcome::kRepeated) return true;
  return report.validation && *report.validation == kTextValid;
}

bool IndexNowAccepted(IndexNowOutcome outcome) {
  return outcome == IndexNowOutcome::kSubmitted || outcome == IndexNowOutcome::kReceived;
}

Text IndexNowKeyProblemsText(const BatchSummary& summary) {
  Text text;
  for (const BatchSummary::IndexNowKeyProblem& problem : summary.indexNowKeyProblems) {
    if (!text.empty()) text.append("\r\n");
    text.append(ConcatText("IndexNow 未提交 ", problem.host, "：", problem.reason));
  }
  return text;
}
