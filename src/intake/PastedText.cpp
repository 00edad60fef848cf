// Splitting a pasted text into rows.
#include "intake/PastedText.h"

#include "intake/ImportText.h"

PackedTexts PastedRows(std::u16string_view text, const GbkFromUnits& toGbk) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0 || text[i] == 0x1A) {
      text = text.substr(0, i);
      break;
    }
  }
  PackedTexts rows;
  Text plain;
  auto add = [&](std::u16string_view line) {
    bool ascii = true;
    for (const char16_t c : line) ascii = ascii && c < 0x80;
    if (ascii) {
      // Most addresses: the same characters in GBK, so no conversion is asked for.
      plain.assign(line.begin(), line.end());
      const std::string_view trimmed = TrimImportLine(plain);
      if (!trimmed.empty()) rows.Add(trimmed);
      return;
    }
    const Text gbk = toGbk(line);
    const std::string_view trimmed = TrimImportLine(gbk);
    if (!trimmed.empty()) rows.Add(trimmed);
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    add(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return rows;
}
