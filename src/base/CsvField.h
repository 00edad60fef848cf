// One CSV field and one CSV row as the program writes them, in every CSV file it makes
// (the results export, the push ledger): RFC 4180 quoting, CR LF line ends, and no cell
// a spreadsheet would take for a formula.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

// Appends the UTF-8 form of a program text (GBK) to out.
using AppendUtf8Function = std::function<void(std::string& out, std::string_view text)>;

// Appends one field. A field that starts with =, +, -, @, a tab or a CR gets a ' in
// front, so a spreadsheet shows it as text instead of running it as a formula (a
// sitemap's location or an endpoint's answer is anybody's text). Then it is quoted
// (with its quotes doubled) when it holds a comma, a quote, a CR or an LF; as it is
// otherwise.
void AppendCsvField(std::string& out, std::string_view field);
// Appends the fields separated by commas, then CR LF.
void AppendCsvRow(std::string& out, std::span<const std::string_view> fields);
