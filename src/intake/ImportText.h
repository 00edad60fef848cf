// The pure side of the text-file import: the byte-order mark, the end mark and the
// lines of a dropped file, in whatever encoding the file carries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class ImportEncoding { kGbk, kUtf8, kUtf16Le, kUtf16Be };

struct ImportLayout {
  ImportEncoding encoding = ImportEncoding::kGbk;
  std::size_t bomLength = 0;  // bytes of the mark before the text
};

// A UTF-8 or UTF-16 byte-order mark names the encoding; without one the bytes are GBK.
[[nodiscard]] ImportLayout DetectImportLayout(std::string_view bytes);

// The text that a file's bytes stand for after the mark, cut at its end mark (a zero
// or 0x1A character, as editors of old wrote it).
[[nodiscard]] std::string_view ImportBody(std::string_view bytes, const ImportLayout& layout);

// The line without the spaces, tabs and full-width spaces (GBK 0xA1 0xA1) around it.
[[nodiscard]] std::string_view TrimImportLine(std::string_view gbk);

// About how many lines an 8-bit text holds (LF ends, or CR ends when there is no LF),
// for sizing the list before it is filled.
[[nodiscard]] std::size_t EstimateLineCount(std::string_view text);

// True when every byte is below 0x80: the text reads the same in GBK and UTF-8.
[[nodiscard]] bool IsPlainAscii(std::string_view bytes);

// The first CR or LF in [p, end), or end; a word at a time, as files run to millions of lines.
[[nodiscard]] const char* FindLineEnd(const char* p, const char* end);

// Calls emit(line) for each line of an 8-bit text (GBK or UTF-8, where CR and LF never
// stand inside a character); a line ends at CR LF, LF alone or CR alone, and a line
// end at the very end gives no empty last line.
template <typename Emit>
void ForEachLine(std::string_view text, Emit&& emit) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* q = FindLineEnd(p, end);
    emit(std::string_view(p, static_cast<std::size_t>(q - p)));
    if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    p = q + 1;
  }
}

// The same for UTF-16 text given as bytes of the stated order; each line comes as
// UTF-16 code units in machine order.
template <typename Emit>
void ForEachLineUtf16(std::string_view bytes, bool bigEndian, Emit&& emit) {
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::u16string line;
  std::size_t i = 0;
  while (i < units) {
    line.clear();
    while (i < units) {
      const char16_t c = unit(i);
      if (c == u'\n' || c == u'\r') break;
      line.push_back(c);
      ++i;
    }
    emit(std::u16string_view(line));
    if (i < units && unit(i) == u'\r' && i + 1 < units && unit(i + 1) == u'\n') ++i;
    ++i;
  }
}
