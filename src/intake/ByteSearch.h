// Byte searches a machine word at a time, for the large texts of the sitemap search:
// the C library's memchr that the program gets under Wine walks byte by byte, and
// these take four bytes a step (eight in a 64-bit build).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bytesearch {

using Word = std::uintptr_t;
inline constexpr Word kOnes = ~Word{0} / 255;  // 0x01 in every byte
inline constexpr Word kHighs = kOnes * 0x80;

inline Word Load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Nonzero exactly when some byte of w is below n (n at most 128); with n = 1, when
// some byte is zero. The lowest such byte always shows, so the answer is exact.
inline constexpr Word HasLess(Word w, unsigned n) { return (w - kOnes * n) & ~w & kHighs; }
// Nonzero exactly when some byte of w equals b.
inline constexpr Word HasByte(Word w, unsigned char b) { return HasLess(w ^ (kOnes * b), 1); }

// The first byte equal to b in [from, end), or end.
inline const char* Find(const char* from, const char* end, char b) {
  const auto byte = static_cast<unsigned char>(b);
  while (static_cast<std::size_t>(end - from) >= sizeof(Word)) {
    if (HasByte(Load(from), byte)) break;
    from += sizeof(Word);
  }
  while (from < end && *from != b) ++from;
  return from;
}

// True when some byte of [from, end) is a control byte (below 0x20), DEL, not ASCII
// (0x80 and up), '&' or '<'.
inline bool HasSpecial(const char* from, const char* end) {
  while (static_cast<std::size_t>(end - from) >= sizeof(Word)) {
    const Word w = Load(from);
    if ((w & kHighs) | HasLess(w, 0x20) | HasByte(w, 0x7F) | HasByte(w, '&') | HasByte(w, '<')) return true;
    from += sizeof(Word);
  }
  for (; from < end; ++from) {
    const auto b = static_cast<unsigned char>(*from);
    if (b < 0x20 || b >= 0x7F || b == '&' || b == '<') return true;
  }
  return false;
}

}  // namespace bytesearch
