// CSV writing for the results export.
#include "ui/ResultsCsv.h"

#include <array>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Written as UTF-8 bytes: the file is UTF-8 whatever the program's own code page is.
constexpr char8_t kHeaderUtf8[] = u8"URL地址,校验结果,返回数据\r\n";

}  // namespace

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
