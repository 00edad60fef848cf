// The list's rows as a CSV file a spreadsheet opens: UTF-8 with a byte order mark, a
// header row, RFC 4180 quoting, CR LF line ends, and no cell a spreadsheet would take
// for a formula.
#pragma once

#include <span>
#include <string>

#include "base/CsvField.h"
#include "ui/ResultRows.h"

// The whole file: the byte order mark, the header row and one row per list row, each
// cell converted by toUtf8; with indexNow (the list shows its column) a fourth column,
// "IndexNow".
[[nodiscard]] std::string ResultsCsv(std::span<const ResultRow> rows, const AppendUtf8Function& toUtf8,
                                     bool indexNow = false);
