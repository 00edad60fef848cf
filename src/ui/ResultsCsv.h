// The list's rows as a CSV file a spreadsheet opens: UTF-8 with a byte order mark, a
// header row, RFC 4180 quoting, CR LF line ends, and no cell a spreadsheet would take
// for a formula.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ui/ResultRows.h"

// Appends the UTF-8 form of a list text (GBK) to out.
using AppendUtf8Function = std::function<void(std::string& out, std::string_view text)>;

// Appends one field. A field that starts with =, +, -, @, a tab or a CR gets a ' in
// front, so a spreadsheet shows it as text instead of running it as a formula (a
// sitemap's location or an endpoint's answer is anybody's text). Then it is quoted
// (with its quotes doubled) when it holds a comma, a quote, a CR or an LF; as it is
// otherwise. Every CSV file of the program writes its cells through this.
void AppendCsvField(std::string& out, std::string_view field);
// Appends the fields separated by commas, then CR LF.
void AppendCsvRow(std::string& out, std::span<const std::string_view> fields);
// The whole file: the byte order mark, the header row and one row per list row, each
// cell converted by toUtf8.
[[nodiscard]] std::string ResultsCsv(std::span<const ResultRow> rows, const AppendUtf8Function& toUtf8);
