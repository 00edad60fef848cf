// The text primitives: GBK-aware searching, splitting, replacing and trimming, and
// the conversions between texts, integers and byte blocks.
#include "base/Text.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Treats a text as a run of one- and two-byte characters and keeps searches, trims and conversions
// from starting in the middle of a pair. A search takes candidates for the first pattern byte from
// CandidateFinder, drops those that IsCharStart finds to be second bytes, and compares the rest in
// full. FindText turns the resulting 0-based offset into a 1-based position, while ReplaceText and
// SplitText restart just past each match. Trimming and space removal step forward by the width
// IsSpaceAt reports. Nothing is shared between calls; each result is a new value.
constexpr unsigned char kFullWidthLead = 0xA1;  // 0xA1 0xA1 is the full-width space

unsigned char Byte(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The caller guarantees that pattern.size() bytes are readable at a; FindFrom does so by giving up
// once fewer than m bytes remain.
bool SameBytes(const char* a, std::string_view pattern, bool ignoreCase) {
  if (!ignoreCase) return std::memcmp(a, pattern.data(), pattern.size()) == 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(Byte(pattern, i))) return false;
  }
  return true;
}

// Whether position c starts a character when stepping began at the known character
// start kb <= c. A byte below 0x80 always ends a character, so the run of bytes at or
// above 0x80 just before c decides it by its parity; only that run is looked at.
bool IsCharStart(std::string_view text, std::size_t kb, std::size_t c) {
  std::size_t r = c;
  while (r > kb && Byte(text, r - 1) >= 0x80) --r;
  // An even run means whole pairs lie before c. With bytes 0x81 0x41 and kb 0, c = 1 has a run of
  // one, so the 'A' there is a second byte; with 0xB0 0xA1 0x41, c = 2 has a run of two, so that
  // 'A' is a character.
  return ((c - r) % 2) == 0;
}

// Finds the next position at or after `from` where the byte `first` (or, folding case,
// its other-case twin) occurs. Returns npos when there is none.
class CandidateFinder {
 public:
  CandidateFinder(std::string_view text, unsigned char first, bool ignoreCase) : text_(text) {
    a_ = first;
    b_ = first;
    // The twin is set for ASCII letters alone; otherwise a_ and b_ stay equal and Next needs just
    // one scan.
    if (ignoreCase && first >= 'a' && first <= 'z') b_ = static_cast<unsigned char>(first - 32);
    if (ignoreCase && first >= 'A' && first <= 'Z') b_ = static_cast<unsigned char>(first + 32);
  }
  std::size_t Next(std::size_t from) {
    if (a_ == b_) return Scan(a_, from);
    // A cached hit stays valid until from passes it, and npos stays valid for good, so a letter
    // case that is rare or absent does not cause a rescan of the rest of the text on each call.
    // This relies on from never decreasing.
    if (nextA_ == kUnknown || (nextA_ != std::string_view::npos && nextA_ < from)) nextA_ = Scan(a_, from);
    if (nextB_ == kUnknown || (nextB_ != std::string_view::npos && nextB_ < from)) nextB_ = Scan(b_, from);
    return std::min(nextA_, nextB_);
  }

 private:
  // Marks a position not yet scanned for, kept distinct from npos, which means scanned and not
  // found.
  static constexpr std::size_t kUnknown = std::string_view::npos - 1;
  std::size_t Scan(unsigned char c, std::size_t from) const {
    if (from >= text_.size()) return std::string_view::npos;
    const void* hit = std::memchr(text_.data() + from, c, text_.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
               : std::string_view::npos;
  }
  std::string_view text_;
  unsigned char a_, b_;
  std::size_t nextA_ = kUnknown, nextB_ = kUnknown;
};

// The stepping search shared by FindText, ReplaceText and SplitText: character
// stepping starts at `start`, and only matches that begin on a character start count.
std::size_t FindFrom(std::string_view text, std::string_view pattern, std::size_t start,
                     bool ignoreCase) {
  const std::size_t n = text.size(), m = pattern.size();
  // Testing start >= n before the subtraction keeps n - start from wrapping around.
  if (m == 0 || start >= n || n - start < m) return std::string_view::npos;
  CandidateFinder finder(text, Byte(pattern, 0), ignoreCase);
  std::size_t known = start;  // a position known to start a character
  std::size_t from = start;
  for (;;) {
    const std::size_t c = finder.Next(from);
    if (c == std::string_view::npos || n - c < m) return std::string_view::npos;
    if (IsCharStart(text, known, c)) {
      if (SameBytes(text.data() + c, pattern, ignoreCase)) return c;
      // A failed comparison still proves that c starts a character, so known moves up and later
      // parity checks look back no further than this.
      known = c;
    } else {
      known = c + 1;  // c is the second byte of a pair, so a character starts after it
    }
    from = c + 1;
  }
}

// Sets width even when the answer is false, because callers advance by it either way. A lone 0xA1
// as the last byte is not a space and has width 1.
bool IsSpaceAt(std::string_view text, std::size_t i, std::size_t* width) {
  if (Byte(text, i) == 0x20) {
    *width = 1;
    return true;
  }
  if (Byte(text, i) == kFullWidthLead && i + 1 < text.size() && Byte(text, i + 1) == kFullWidthLead) {
    *width = 2;
    return true;
  }
  *width = CharLength(text, i);
  return false;
}

}  // namespace

Text ConcatText(std::initializer_list<std::string_view> parts) {
  std::size_t total = 0;
  for (auto p : parts) total += p.size();
  Text out;
  out.reserve(total);
  for (auto p : parts) out.append(p);
  return out;
}

int TextLength(std::string_view text) { return static_cast<int>(text.size()); }

// Counts bytes, not characters, so a cut can fall inside a pair; substr limits n to what is there.
Text TextLeft(std::string_view text, int n) {
  if (n <= 0) return {};
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text TextRight(std::string_view text, int n) {
  if (n <= 0) return {};
  const std::size_t k = std::min(text.size(), static_cast<std::size_t>(n));
  return Text(text.substr(text.size() - k));
}

Text TextMid(std::string_view text, int start, int n) {
  // The range check must come first, since substr throws for an offset beyond the end. Start 1 is
  // the first byte, and a start past the last byte gives an empty text.
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || n <= 0) return {};
  return Text(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n)));
}

// A start below 1 means the beginning. The start is checked before the pattern, so an empty
// pattern gives 1 only when start lies inside the text; otherwise the result is -1. Start must
// fall on a character boundary, because pairing is counted from there.
int FindText(std::string_view text, std::string_view pattern, int start, bool ignoreCase) {
  const std::size_t s = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (s >= text.size()) return -1;
  if (pattern.empty()) return 1;
  const std::size_t at = FindFrom(text, pattern, s, ignoreCase);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

Text ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText,
                 bool caseSensitive) {
  if (text.empty() || oldText.empty()) return Text(text);
  Text out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = FindFrom(text, oldText, pos, !caseSensitive);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out.append(newText);
    // The search resumes in the source after the match, so inserted text is never searched again
    // and a newText that contains oldText cannot loop. Replacing "aa" with "b" in "aaa" gives
    // "ba".
    pos = at + oldText.size();
  }
  out.append(text.substr(pos));
  return out;
}

TextArray SplitText(std::string_view text, std::string_view delimiter) {
  TextArray pieces;
  if (text.empty()) return pieces;
  if (delimiter.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = FindFrom(text, delimiter, pos, false);
    if (at == std::string_view::npos) break;
    pieces.emplace_back(text.substr(pos, at - pos));
    pos = at + delimiter.size();
  }
  // Empty pieces at the front and in the middle are kept, but an empty last one is not: "a,,b,"
  // split at "," gives "a", "" and "b".
  if (pos < text.size()) pieces.emplace_back(text.substr(pos));
  return pieces;
}

Text TrimText(std::string_view text) {
  std::size_t i = 0, width = 0;
  while (i < text.size() && IsSpaceAt(text, i, &width)) i += width;
  std::size_t end = i;
  // The end is found by stepping forward, because going backward could not tell a second byte from
  // a first. Each non-space character moves end past itself, so inner spaces survive: in "  a b "
  // i is 2, end becomes 3 and then 5, leaving "a b".
  for (std::size_t j = i; j < text.size(); j += width) {
    if (!IsSpaceAt(text, j, &width)) end = j + width;
  }
  return Text(text.substr(i, end - i));
}

Text RemoveSpaces(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size(); i += width) {
    if (!IsSpaceAt(text, i, &width)) out.append(text.substr(i, width));
  }
  return out;
}

// Orders by unsigned byte value, and a text that is a prefix of the other comes first. Folding
// goes to lower case, which affects order as well as equality: "_" (0x5F) sorts after "A" (0x41)
// when case counts, but before it when folded to 0x61.
int CompareText(std::string_view a, std::string_view b, bool caseSensitive) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = Byte(a, i), y = Byte(b, i);
    if (!caseSensitive) {
      x = FoldAscii(x);
      y = FoldAscii(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool TextEqual(std::string_view a, std::string_view b) { return a == b; }

ByteBlock TextToBytes(std::string_view text) { return ByteBlock(text.begin(), text.end()); }

// Stops at the first zero byte, so whatever follows it is dropped.
Text BytesToText(const ByteBlock& bytes) {
  const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
  const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data())
                             : bytes.size();
  return Text(reinterpret_cast<const char*>(bytes.data()), n);
}

Text IntToText(std::int32_t value) { return std::to_string(value); }

// Reads leading whitespace, one optional sign and then digits up to the first other character: "
// -12x" gives -12, and a text without digits gives 0.
std::int32_t TextToInt(std::string_view text) {
  // Full-width forms (0xA3 0xA1 .. 0xA3 0xFE) and the full-width space fold to ASCII first.
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t w = CharLength(text, i);
    if (w == 2 && Byte(text, i) == 0xA3 && Byte(text, i + 1) >= 0xA1 && Byte(text, i + 1) <= 0xFE) {
      // Subtracting 0x80 from the second byte gives the ASCII twin: 0xA3 0xB1 becomes 0x31, the
      // digit 1.
      folded.push_back(static_cast<char>(Byte(text, i + 1) - 0x80));
    } else if (w == 2 && Byte(text, i) == kFullWidthLead && Byte(text, i + 1) == kFullWidthLead) {
      folded.push_back(' ');
    } else {
      folded.append(text.substr(i, w));
    }
    i += w;
  }
  std::size_t i = 0;
  while (i < folded.size() && (folded[i] == ' ' || (folded[i] >= '\t' && folded[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) negative = folded[i++] == '-';
  std::uint32_t value = 0;
  for (; i < folded.size() && folded[i] >= '0' && folded[i] <= '9'; ++i) {
    // Unsigned arithmetic makes overflow wrap modulo 2^32 instead of being undefined: "4294967297"
    // gives 1.
    value = value * 10u + static_cast<std::uint32_t>(folded[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

int BytesLength(const ByteBlock& bytes) { return static_cast<int>(bytes.size()); }

ByteBlock BytesLeft(const ByteBlock& bytes, int n) {
  if (n <= 0) return {};
  const std::size_t k = std::min(bytes.size(), static_cast<std::size_t>(n));
  return ByteBlock(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(k));
}

ByteBlock ZeroBytes(int n) { return n <= 0 ? ByteBlock{} : ByteBlock(static_cast<std::size_t>(n), 0); }

// The lowest byte comes first and absent bytes count as zero: {0x01, 0x02} gives 0x0201, or 513.
// An empty block gives 0.
std::int32_t ReadIntFromBytes(const ByteBlock& bytes) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) v |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

Text ReadTextFromBytes(const ByteBlock& bytes) { return BytesToText(bytes); }

// The address must point to zero-terminated bytes; null gives an empty text.
Text TextAtAddress(const char* address) { return address ? Text(address) : Text(); }

// The caller must ensure that n bytes are readable at address.
ByteBlock BytesAtAddress(const void* address, int n) {
  if (!address || n <= 0) return {};
  const auto* p = static_cast<const std::uint8_t*>(address);
  return ByteBlock(p, p + n);
}

std::int32_t FloorToInt(double x) {
  if (std::isnan(x)) return 0;
  const double i = std::trunc(x);
  const double f = x - i;
  // A value within about 1e-12 of the next integer away from zero is taken as that integer, so
  // rounding noise does not cost a whole unit: 2.9999999999999 gives 3, while 2.9 gives 2 and -2.5
  // gives -3.
  if (std::fabs(f) > 0.999999999999) x = x > 0 ? i + 1 : i - 1;
  double fl = std::floor(x);
  constexpr double kMax = 9.2e18;
  // The limit lies just below 2^63, so the cast to int64 stays defined for huge values and
  // infinities.
  if (fl > kMax) fl = kMax;
  if (fl < -kMax) fl = -kMax;
  // Keeps the low 32 bits rather than saturating: 4294967301.0 gives 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(fl)));
}

std::size_t TextEndMark(std::string_view text) {
  std::size_t known = 0, from = 0;
  for (;;) {
    const char* base = text.data() + from;
    const std::size_t left = text.size() - from;
    const void* zero = left ? std::memchr(base, 0x00, left) : nullptr;
    // 0x1A is looked for only before the zero byte, so a hit there is the earlier of the two and
    // wins.
    const std::size_t limit = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - base) : left;
    const void* eof = limit ? std::memchr(base, 0x1A, limit) : nullptr;
    const char* hit = eof ? static_cast<const char*>(eof) : static_cast<const char*>(zero);
    if (!hit) return text.size();
    const std::size_t c = static_cast<std::size_t>(hit - text.data());
    if (IsCharStart(text, known, c)) return c;
    // The mark was the second byte of a pair, so the next character starts right after it. In 0x81
    // 0x1A 0x41 0x00 the 0x1A is passed over and the result is 3.
    known = c + 1;
    from = c + 1;
  }
}
