// Which rows the retry lists take: the push's leaves out those whose push went through
// now or before; IndexNow's takes those IndexNow did not take.
#pragma once

#include <string_view>

#include "ui/ResultRows.h"

// True for the submission worker's column-2 texts of an accepted push and of a URL
// already in the success log.
[[nodiscard]] bool RowNeedsNoRetry(std::string_view returned);
// True for a row whose IndexNow cell tells a failure (not 已提交, 已接收（待验证密钥） or
// 未提交（已提交过）), and for a row without one that IndexNow would have taken (it passed
// the validator, or its push went through now or before): a batch stopped before its
// end, say. A failed IndexNow submission leaves the push's retry list as it is.
[[nodiscard]] bool RowLeftForIndexNow(const ResultRow& row);
