// CSV writing for the results export.
#include "ui/ResultsCsv.h"

#include <array>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Written as UTF-8 bytes: the file is UTF-8 whatever the program's own code page is.
constexpr char8_t kHeaderUtf8[] = u8"URL地址,校验结果,返回数据";
constexpr char8_t kIndexNowHeaderUtf8[] = u8",IndexNow";

std::string_view Utf8Of(std::u8string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace

std::string ResultsCsv(std::span<const ResultRow> rows, const AppendUtf8Function& toUtf8, bool indexNow) {
  std::string out;
  // Most cells are short ASCII URLs and status texts; one guess saves the regrowths.
  out.reserve(kByteOrderMark.size() + sizeof kHeaderUtf8 + sizeof kIndexNowHeaderUtf8 + rows.size() * 96);
  out.append(kByteOrderMark);
  out.append(Utf8Of(kHeaderUtf8));
  if (indexNow) out.append(Utf8Of(kIndexNowHeaderUtf8));
  out.append("\r\n");
  const std::size_t count = indexNow ? 4 : 3;
  std::array<std::string, 4> cells;
  for (const ResultRow& row : rows) {
    const std::array<std::string_view, 4> texts = {row.url, row.validation, row.returned, row.indexNow};
    std::array<std::string_view, 4> fields;
    for (std::size_t i = 0; i < count; ++i) {
      cells[i].clear();
      toUtf8(cells[i], texts[i]);
      fields[i] = cells[i];
    }
    AppendCsvRow(out, std::span<const std::string_view>(fields.data(), count));
  }
  return out;
}
