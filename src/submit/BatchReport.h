// What a batch reports: each row's outcome with the texts of its two result cells, the
// progress so far and the counts when it ends. Shared by the window and the console.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/Text.h"

// How one row of a batch ended.
enum class RowOutcome {
  kPushed,           // the endpoint accepted it (the returned text says if the log has its line)
  kRepeated,         // logged before (success.txt or earlier in this run): nothing sent
  kInvalid,          // the validator listed errors
  kValidatorFailed,  // no answer, a status other than 200, or a body that is no JSON array
  kPushRejected,     // the endpoint's answer was neither success nor quota (or no answer)
  kNotConvertible,   // the URL has no UTF-8 form: nothing sent
  kQuotaUsedUp,      // the endpoint's quota answer, or not sent because it came
  kNotSent,          // the batch was stopped before the row started (or while it waited)
  kHeldElsewhere,    // another program on the same log kept the URL for the whole wait: not sent
  kValid,            // checking only: the validator passed it, nothing was pushed
};

// One finished row. `row` is the index the batch was given for it; `url` is the URL as
// read (GBK), empty for rows the batch never started. The cell texts are what the list
// shows: column 1 (validation) only when the row sets it, column 2 (returned) always.
struct RowReport {
  int row = -1;
  RowOutcome outcome = RowOutcome::kNotSent;
  Text url;
  std::optional<Text> validation;
  Text returned;
  // The quota left for the day that the endpoint's answer gave with an accepted push.
  std::optional<long long> remain;
};

struct BatchProgress {
  int done = 0;   // rows finished, those never started included
  int total = 0;  // rows the batch was given
};

// Why a batch ended.
enum class BatchEnd { kCompleted, kStopped, kQuota, kRefused };

// The counts of a finished batch; pushed + repeated + invalid + failed + notSent = total.
struct BatchSummary {
  int pushed = 0;    // kPushed
  int repeated = 0;  // kRepeated
  int invalid = 0;   // kInvalid
  int failed = 0;    // kValidatorFailed, kPushRejected, kNotConvertible
  int notSent = 0;   // kNotSent, kQuotaUsedUp, kHeldElsewhere
  int heldElsewhere = 0;  // kHeldElsewhere (also in notSent): nobody has pushed those
  int valid = 0;     // kValid (checking only; then it joins the sum above)
  int total = 0;
  BatchEnd end = BatchEnd::kCompleted;
  // The quota left for the day as the batch's latest accepted answer told it (the fewest
  // any told: the quota only goes down); none when no accepted answer gave a number.
  std::optional<long long> remain;
  // The endpoint's answer (GBK) that refused the site or the token, when one did: the
  // batch sent nothing after it.
  std::optional<Text> refusal;
  // The push ledger's count of the rows accepted today on this folder, by every program,
  // taken as the batch ended; none without a ledger, or when it could not be read.
  std::optional<int> acceptedToday;
  // A row of the batch that the ledger should hold could not be written to it.
  bool ledgerMissed = false;

  // IndexNow, when the batch had it on (indexNowOn): the rows it took (200) or
  // received (202)...
  bool indexNowOn = false;
  int indexNowSubmitted = 0;
  // ...the rows whose submission failed (a key file, a request or its answer)...
  int indexNowFailed = 0;
  // ...and each host whose key file kept its rows back, with the reason (GBK), for the
  // box after the summary.
  struct IndexNowKeyProblem {
    Text host;
    Text reason;
  };
  std::vector<IndexNowKeyProblem> indexNowKeyProblems;
};

// Status texts, as the user sees them in the list.
inline constexpr std::string_view kTextValid = "校验通过";                  // column 1
inline constexpr std::string_view kTextValidNotPushed = "校验通过，未推送";  // column 2, checking only
inline constexpr std::string_view kTextInvalid = "校验不通过";              // column 2
inline constexpr std::string_view kTextValidatorFailed = "校验失败";        // column 2
inline constexpr std::string_view kTextPushed = "提交成功";                 // column 2
// Accepted, but the log line could not be written: the next run will not know of it.
inline constexpr std::string_view kTextPushedNotLogged = "提交成功，但未写入success.txt";  // column 2
inline constexpr std::string_view kTextQuotaUsedUp = "今日提交额度干净了";  // column 2
inline constexpr std::string_view kTextRepeated = "重复提交";               // column 2
inline constexpr std::string_view kTextNotConvertible = "URL编码转换失败";  // column 2
inline constexpr std::string_view kTextNotSent = "未提交";                  // column 2
inline constexpr std::string_view kTextHeldElsewhere = "另一个程序正在提交此网址";  // column 2

// Whether a row's column 2 says the endpoint accepted its URL, logged or not: such a
// row is never offered for a retry, nor taken by a later press.
[[nodiscard]] bool ReadsAccepted(std::string_view returned);

// Adds one outcome to the counts.
void CountOutcome(BatchSummary& summary, RowOutcome outcome);
// The report of a row the batch never started (stopped, or the quota came first).
[[nodiscard]] RowReport UnstartedRow(int row, RowOutcome outcome);
// "批量提交结束：提交成功 A 条，重复提交 B 条，校验不通过 C 条，失败 D 条，未提交 E 条",
// then "，今日剩余额度 N 条" when the batch learnt the quota left, "，今日共提交成功 N 条"
// when the ledger gave its count, and "（推送记录未能写入）" when the ledger missed a row
// of the batch; with IndexNow on, last of all "；IndexNow 已提交 N 条" (and "，失败 M 条"
// when some failed). After a refusal of the site or the token, first "接口拒绝了本站点或
// token，已停止：" with the answer, on a line of its own.
[[nodiscard]] Text SummaryText(const BatchSummary& summary);
// A check's: "校验结束：校验通过 A 条，重复提交 B 条，校验不通过 C 条，失败 D 条，未提交 E 条",
// with the same endings.
[[nodiscard]] Text CheckSummaryText(const BatchSummary& summary);
