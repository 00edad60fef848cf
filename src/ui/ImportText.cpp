// Byte-order marks, end marks and line trimming of dropped text files.
#include "ui/ImportText.h"

#include <cstring>

#include "app/Text.h"

ImportLayout DetectImportLayout(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return {ImportEncoding::kUtf8, 3};
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return {ImportEncoding::kUtf16Le, 2};
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return {ImportEncoding::kUtf16Be, 2};
  return {ImportEncoding::kGbk, 0};
}

std::string_view ImportBody(std::string_view bytes, const ImportLayout& layout) {
  std::string_view body = bytes.substr(std::min(layout.bomLength, bytes.size()));
  switch (layout.encoding) {
    case ImportEncoding::kGbk:
      return body.substr(0, TextEndMark(body));
    case ImportEncoding::kUtf8: {
      // In UTF-8 both marks are whole characters wherever they stand.
      const std::size_t cut = body.find_first_of(std::string_view("\0\x1A", 2));
      return cut == std::string_view::npos ? body : body.substr(0, cut);
    }
    case ImportEncoding::kUtf16Le:
    case ImportEncoding::kUtf16Be: {
      const bool be = layout.encoding == ImportEncoding::kUtf16Be;
      const std::size_t units = body.size() / 2;
      for (std::size_t i = 0; i < units; ++i) {
        const unsigned char hi = static_cast<unsigned char>(body[2 * i + (be ? 0 : 1)]);
        const unsigned char lo = static_cast<unsigned char>(body[2 * i + (be ? 1 : 0)]);
        if (hi == 0 && (lo == 0 || lo == 0x1A)) return body.substr(0, 2 * i);
      }
      return body.substr(0, 2 * units);
    }
  }
  return body;
}

namespace {
bool IsSpaceByte(char c) { return c == ' ' || c == '\t'; }
bool IsWideSpaceAt(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && text[i] == '\xA1' && text[i + 1] == '\xA1';
}
}  // namespace

std::string_view TrimImportLine(std::string_view gbk) {
  std::size_t start = 0;
  while (start < gbk.size()) {
    if (IsSpaceByte(gbk[start])) {
      ++start;
    } else if (IsWideSpaceAt(gbk, start)) {
      start += 2;
    } else {
      break;
    }
  }
  gbk.remove_prefix(start);
  // Trail bytes of GBK pairs are never a space or tab, so only a final 0xA1 needs a walk.
  while (!gbk.empty() && IsSpaceByte(gbk.back())) gbk.remove_suffix(1);
  if (gbk.empty() || gbk.back() != '\xA1') return gbk;
  // A trailing 0xA1 0xA1 may be the second half of one character and the first of
  // the next, so the end is found walking characters from the front.
  std::size_t keep = 0;
  for (std::size_t i = 0; i < gbk.size();) {
    if (IsSpaceByte(gbk[i])) {
      ++i;
    } else if (IsWideSpaceAt(gbk, i)) {
      i += 2;
    } else {
      i += CharLength(gbk, i);
      keep = i;
    }
  }
  return gbk.substr(0, keep);
}

bool IsPlainAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::size_t EstimateLineCount(std::string_view text) {
  auto count = [&](char end) {
    std::size_t n = 0;
    for (const char* p = text.data(), *stop = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, end, static_cast<std::size_t>(stop - p)))) != nullptr; ++p) {
      ++n;
    }
    return n;
  };
  const std::size_t lf = count('\n');
  return (lf ? lf : count('\r')) + 1;
}
