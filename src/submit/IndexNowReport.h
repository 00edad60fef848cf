// What a batch with IndexNow on reports of it: the settings it took at its start, each
// row's IndexNow state (the list's fourth column, the console's fourth field) and the
// texts the user sees. Shared by the window and the console.
#pragma once

#include <optional>
#include <string_view>

#include "base/Text.h"
#include "submit/BatchReport.h"

// IndexNow's settings as a batch takes them (mip_push.ini's indexnow_* keys): on when
// the key is set.
struct IndexNowSettings {
  Text key;          // follows base/IndexNowKey.h's rules
  Text keyLocation;  // the key file's address; empty: {scheme}://{host}/{key}.txt
  Text url;          // the IndexNow endpoint
};

// How one row's IndexNow submission ended.
enum class IndexNowOutcome {
  kSubmitted,         // 200
  kReceived,          // 202: received, the key is still being validated
  kAlreadySubmitted,  // indexnow.txt has the URL: nothing sent
  kFailed,            // the key file, the request or its answer failed; the text says how
};

// One row's IndexNow state. `row` is the row's place in the batch's job, as in RowReport.
struct IndexNowRowReport {
  int row = -1;
  IndexNowOutcome outcome = IndexNowOutcome::kFailed;
  Text text;  // what the fourth column shows
};

// Column 4 texts, as the user sees them in the list.
inline constexpr std::string_view kTextIndexNowColumn = "IndexNow";
inline constexpr std::string_view kTextIndexNowSubmitted = "已提交";
inline constexpr std::string_view kTextIndexNowReceived = "已接收（待验证密钥）";
inline constexpr std::string_view kTextIndexNowAlreadySubmitted = "未提交（已提交过）";
// The endpoint refused the request: each with its reason and its status code.
inline constexpr std::string_view kTextIndexNowBadRequest = "IndexNow 拒绝：请求格式错误 (400)";
inline constexpr std::string_view kTextIndexNowKeyNotValid = "IndexNow 拒绝：密钥无效 (403)";
inline constexpr std::string_view kTextIndexNowUnprocessable = "IndexNow 拒绝：网址不属于该主机或密钥与协议不符 (422)";
inline constexpr std::string_view kTextIndexNowTooManyRequests = "IndexNow 拒绝：请求过多 (429)";
// Any other status follows this prefix with the answer's status line ("500 ...").
inline constexpr std::string_view kTextIndexNowRefusedPrefix = "IndexNow 拒绝：";
// Nothing went out for the row: these prefix the reason (a key file's problem, the
// network's failure text of a request that got no answer).
inline constexpr std::string_view kTextIndexNowNotSubmittedPrefix = "IndexNow 未提交：";
inline constexpr std::string_view kTextIndexNowStopped = "IndexNow 未提交：已停止";
inline constexpr std::string_view kTextIndexNowHeldElsewhere = "IndexNow 未提交：另一个程序正在提交此网址";
inline constexpr std::string_view kTextIndexNowNotConvertible = "IndexNow 未提交：网址无法转换为 UTF-8";
inline constexpr std::string_view kTextIndexNowNotHttp = "IndexNow 未提交：网址不是 http 或 https 地址";
inline constexpr std::string_view kTextIndexNowNoMemory = "IndexNow 未提交：内存不足";
inline constexpr std::string_view kTextIndexNowUnavailable = "IndexNow 未提交：无法建立网络连接";
inline constexpr std::string_view kTextIndexNowNotCovered = "IndexNow 未提交：网址不在密钥文件（indexnow_keylocation）所在的目录下";
// The IndexNow log beside success.txt.
inline constexpr std::wstring_view kIndexNowLogName = L"indexnow.txt";

// Whether IndexNow takes a finished row up at the batch's end: it passed the validator
// in this batch (pushed, or any push outcome after the pass, a stop's too) or it reads
// "重复提交" (logged before). A check's rows never are.
[[nodiscard]] bool TakenUpByIndexNow(const RowReport& report);
// Whether a row's IndexNow state counts as accepted by the endpoint (200 or 202).
[[nodiscard]] bool IndexNowAccepted(IndexNowOutcome outcome);

// The box the window shows after the summary when key files kept hosts' rows back:
// "IndexNow 未提交 {host}：{reason}", one line per host, CR LF between them; empty
// when there was no such host.
[[nodiscard]] Text IndexNowKeyProblemsText(const BatchSummary& summary);
