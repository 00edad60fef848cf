// CSV quoting with the inert form of a cell that would start a formula.
#include "base/CsvField.h"

namespace {

bool NeedsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

// The first characters that make a spreadsheet read a cell as a formula (a tab and a
// CR because a spreadsheet may drop them and read what follows), and the mark in front
// that keeps such a cell text.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";
constexpr char kTextMark = '\'';

bool StartsFormula(std::string_view field) {
  return !field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
  const bool inert = StartsFormula(field);
  if (!NeedsQuotes(field)) {
    if (inert) out.push_back(kTextMark);
    out.append(field);
    return;
  }
  out.push_back('"');
  if (inert) out.push_back(kTextMark);
  for (std::size_t start = 0;;) {
    const std::size_t quote = field.find('"', start);
    if (quote == std::string_view::npos) {
      out.append(field.substr(start));
      break;
    }
    out.append(field.substr(start, quote + 1 - start));
    out.push_back('"');
    start = quote + 1;
  }
  out.push_back('"');
}

void AppendCsvRow(std::string& out, std::span<const std::string_view> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendCsvField(out, fields[i]);
  }
  out.append("\r\n");
}
