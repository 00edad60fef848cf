// CSV writing for the results export.
#include "ui/ResultsCsv.h"

#include <array>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Written as UTF-8 bytes: the file is UTF-8 whatever the program's own code page is.
constexpr char8_t kHeaderUtf8[] = u8"URL地址,校验结果,返回数据\r\n";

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

std::string ResultsCsv(std::span<const ResultRow> rows, const AppendUtf8Function& toUtf8) {
  std::string out;
  // Most cells are short ASCII URLs and status texts; one guess saves the regrowths.
  out.reserve(kByteOrderMark.size() + sizeof kHeaderUtf8 + rows.size() * 96);
  out.append(kByteOrderMark);
  out.append(reinterpret_cast<const char*>(kHeaderUtf8), sizeof kHeaderUtf8 - 1);
  std::array<std::string, 3> cells;
  for (const ResultRow& row : rows) {
    const std::array<std::string_view, 3> texts = {row.url, row.validation, row.returned};
    std::array<std::string_view, 3> fields;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      cells[i].clear();
      toUtf8(cells[i], texts[i]);
      fields[i] = cells[i];
    }
    AppendCsvRow(out, fields);
  }
  return out;
}
