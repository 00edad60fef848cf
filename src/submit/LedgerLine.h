// The push ledger's line: one CSV line (UTF-8, CR LF) for each row of a batch that
// reached the validator, in the window or in quenlo-cli, in history\YYYY-MM.csv, and one
// for each IndexNow outcome of a row (engine "IndexNow": its 推送结果 the IndexNow text,
// its 站点 the IndexNow endpoint's host):
//   时间,网址,校验结果,推送结果,站点,剩余额度,程序,引擎
//   2027-01-02T22:10:05+08:00,https://www.example.com/a.html,校验通过,提交成功,
//     data.zz.baidu.com?site=https://www.example.com,99,窗口,MIP   (one line)
//   2027-01-02T22:10:09+08:00,https://www.example.com/a.html,校验通过,已提交,
//     api.indexnow.org,,窗口,IndexNow
// A month file begun with the seven-cell header (without 引擎) takes the eight-cell
// lines all the same; the reader takes its seven-cell lines as MIP's.
// quoted and inert as the results export is (base/CsvField.h). The line never shows a
// URL's user name and password, nor the endpoint's token: of the endpoint it keeps the
// host and the site parameter. Pure: the texts come in as GBK and go out through the
// caller's UTF-8 conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/CsvField.h"
#include "base/Text.h"
#include "submit/BatchReport.h"
#include "submit/IndexNowReport.h"
#include "submit/LedgerDate.h"

// Which program wrote a line: "窗口" or "quenlo-cli".
enum class LedgerProgram { kWindow, kConsole };
// Which submission a line tells of: "MIP" (the validator and the push) or "IndexNow".
enum class LedgerEngine { kMip, kIndexNow };
inline constexpr std::string_view kLedgerEngineMip = "MIP";
inline constexpr std::string_view kLedgerEngineIndexNow = "IndexNow";

// The ledger's folder in the program's folder.
inline constexpr std::wstring_view kLedgerFolderName = L"history";
// The first bytes of every month file: the byte order mark and the header line
// "时间,网址,校验结果,推送结果,站点,剩余额度,程序,引擎" with its CR LF.
[[nodiscard]] std::string_view LedgerFileStart();

// Whether a finished row gets a line: it reached the validator (its report has a
// validation cell) and its column 2 is neither "重复提交" nor "未提交" (a row stopped
// after its validation sent nothing and adds nothing).
[[nodiscard]] bool ReachesLedger(const RowReport& report);

// The 站点 of an endpoint: its host (with its port when it has one), then "?site=" and
// the site parameter's value as written; the host alone without a site parameter.
// The user name and password, the path and every other parameter (the token) are left
// out.
[[nodiscard]] Text LedgerSite(std::string_view endpoint);

// One line's cells, as GBK texts.
struct LedgerLine {
  LocalStamp time;
  Text url;
  Text validation;  // "校验通过", "校验不通过" or "校验失败"
  Text push;        // the row's column 2, or "校验通过，未推送" for a check
  Text site;        // empty for a check
  std::optional<long long> remain;
  LedgerProgram program = LedgerProgram::kWindow;
  LedgerEngine engine = LedgerEngine::kMip;
};

// The line of a row that reaches the ledger, ended at time.
[[nodiscard]] LedgerLine LedgerLineOf(const RowReport& report, std::string_view endpoint, bool checkOnly,
                                      const LocalStamp& time, LedgerProgram program);

// The IndexNow line of a row (its own report is row): 校验结果 "校验通过" when the row
// passed in this batch (empty for a row logged before), 推送结果 the IndexNow text, 站点
// the IndexNow endpoint's host, no quota.
[[nodiscard]] LedgerLine IndexNowLedgerLineOf(const RowReport& row, const IndexNowRowReport& report,
                                              std::string_view indexNowUrl, const LocalStamp& time,
                                              LedgerProgram program);

// Appends the line with its CR LF. A tab or a line break inside a cell (an endpoint's
// answer over several lines) becomes a space, so that a line of the file is a line of
// the ledger; the URL and the answer show no user name or password.
void AppendLedgerLine(std::string& out, const LedgerLine& line, const AppendUtf8Function& toUtf8);
