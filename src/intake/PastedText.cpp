// Splitting a pasted text into rows, in one pass over its characters: a paste may hold
// as many lines as the largest file.
#include "intake/PastedText.h"

#include "intake/ImportText.h"
#include "intake/UrlRow.h"

PackedTexts PastedRows(std::u16string_view text, const GbkFromUnits& toGbk) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0 || text[i] == 0x1A) {
      text = text.substr(0, i);
      break;
    }
  }
  PackedTexts rows;
  std::size_t lineEnds = 0;
  for (const char16_t c : text) lineEnds += c == u'\n';
  rows.Reserve(lineEnds + 1, text.size());

  Text narrow;  // the line's characters as bytes, while they are all below 0x80
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    narrow.clear();
    bool ascii = true;
    for (; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c == u'\r' || c == u'\n') break;
      ascii = ascii && c < 0x80;
      if (ascii) narrow.push_back(static_cast<char>(c));
    }
    // Most addresses are the same characters in GBK, so no conversion is asked for.
    const Text converted = ascii ? Text() : toGbk(text.substr(start, i - start));
    const std::string_view line = TrimImportLine(ascii ? std::string_view(narrow) : std::string_view(converted));
    if (HasControlCharacter(line)) {
      rows.Add(OneLineRow(line));
    } else if (!line.empty()) {
      rows.Add(line);
    }
    if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    ++i;
  }
  return rows;
}
