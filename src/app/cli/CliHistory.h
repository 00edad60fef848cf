// What quenlo-cli --history prints: one line a day from the push ledger, or one line a
// ledger line. Pure: the reader's days and entries in, UTF-8 lines out.
#pragma once

#include <string>

#include "submit/LedgerReader.h"

// "2027-01-02<TAB>提交成功 3<TAB>校验不通过 1<TAB>失败 0<TAB>剩余额度 97<TAB>IndexNow 2",
// the quota left "-" when the day told none, IndexNow the IndexNow submissions the
// endpoint accepted (last, so a reader of the first fields reads them as ever); without
// a line end.
[[nodiscard]] std::string HistoryDayLine(const LedgerDay& day);

// "2027-01-02T22:10:05+08:00<TAB>URL<TAB>校验结果<TAB>推送结果<TAB>程序<TAB>引擎" (引擎
// "MIP" or "IndexNow"), without a line end; a tab or a line break inside a cell
// becomes a space.
[[nodiscard]] std::string HistoryEntryLine(const LedgerEntry& entry);
