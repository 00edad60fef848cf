// Byte-order marks, end marks and line trimming of dropped text files.
#include "intake/ImportText.h"

#include <cstdint>
#include <cstring>

#include "base/Text.h"

namespace {

// Word-at-a-time byte search: a word holds one of the bytes when some byte of
// (word ^ byte-pattern) is zero.
constexpr std::uint32_t kOnes = 0x01010101u, kHighs = 0x80808080u;
constexpr std::uint32_t Spread(unsigned char b) { return kOnes * b; }
inline bool HasZeroByte(std::uint32_t v) { return ((v - kOnes) & ~v & kHighs) != 0; }
inline std::uint32_t LoadWord(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first byte equal to a or b in [p, end), or end.
const char* FindEither(const char* p, const char* end, unsigned char a, unsigned char b) {
  const std::uint32_t pa = Spread(a), pb = Spread(b);
  while (end - p >= 4) {
    const std::uint32_t v = LoadWord(p);
    if (HasZeroByte(v ^ pa) || HasZeroByte(v ^ pb)) break;
    p += 4;
  }
  while (p < end && static_cast<unsigned char>(*p) != a && static_cast<unsigned char>(*p) != b) ++p;
  return p;
}

}  // namespace

const char* FindLineEnd(const char* p, const char* end) { return FindEither(p, end, '\n', '\r'); }

ImportLayout DetectImportLayout(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return {ImportEncoding::kUtf8, 3};
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return {ImportEncoding::kUtf16Le, 2};
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return {ImportEncoding::kUtf16Be, 2};
  return {ImportEncoding::kGbk, 0};
}

std::string_view ImportBody(std::string_view bytes, const ImportLayout& layout) {
  std::string_view body = bytes.substr(std::min(layout.bomLength, bytes.size()));
  switch (layout.encoding) {
    case ImportEncoding::kGbk: {
      // Most files hold neither mark: look for one quickly, and only then let the GBK
      // pairing decide whether it is a mark or the second byte of a character.
      const char* mark = FindEither(body.data(), body.data() + body.size(), 0x00, 0x1A);
      if (mark == body.data() + body.size()) return body;
      return body.substr(0, TextEndMark(body));
    }
    case ImportEncoding::kUtf8: {
      // In UTF-8 both marks are whole characters wherever they stand.
      const char* mark = FindEither(body.data(), body.data() + body.size(), 0x00, 0x1A);
      return body.substr(0, static_cast<std::size_t>(mark - body.data()));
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
  // A blank behind a byte below 0x80 is a character of its own and goes at once. One
  // behind a higher byte may be the second half of a broken pair (a lead byte takes
  // whatever byte follows it), and a trailing 0xA1 0xA1 may be the second half of one
  // character and the first of the next: those ends are found walking from the front.
  std::size_t end = gbk.size();
  while (end > 0 && IsSpaceByte(gbk[end - 1]) && !(end >= 2 && static_cast<unsigned char>(gbk[end - 2]) >= 0x80)) {
    --end;
  }
  if (end == 0 || (!IsSpaceByte(gbk[end - 1]) && gbk[end - 1] != '\xA1')) return gbk.substr(0, end);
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
  // Lines are counted in the first megabyte and the count scaled to the whole text,
  // a little generously: exact enough to size the list, and no second pass over it.
  constexpr std::size_t kSample = 1 << 20;
  const std::string_view sample = text.substr(0, kSample);
  std::size_t lf = 0, cr = 0;
  const char* const end = sample.data() + sample.size();
  for (const char* p = sample.data(); (p = FindLineEnd(p, end)) != end; ++p) (*p == '\n' ? lf : cr)++;
  const std::size_t inSample = (lf ? lf : cr) + 1;
  if (text.size() <= kSample) return inSample;
  const double scale = static_cast<double>(text.size()) / static_cast<double>(sample.size());
  return static_cast<std::size_t>(static_cast<double>(inSample) * scale * 1.05) + 1;
}
