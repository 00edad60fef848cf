// The pure conversions: UTF-16 bytes in either order and code points to UTF-8.
#include <gtest/gtest.h>

#include "base/Encoding.h"

namespace {

// Runs tables of raw bytes and code points through the two conversions to UTF-8. Byte strings with
// zeros in them carry an explicit length, because a plain literal would end at its first zero.
std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

TEST(Utf8FromUtf16Bytes, DecodesEitherOrderUpToAZeroUnit) {
  struct Case {
    std::string bytes;
    bool bigEndian;
    std::string utf8;
  };
  // The little-endian bytes 3D D8 00 DE are the units D83D DE00, which join into one emoji. With
  // the letter a after D83D instead, the half pair becomes U+FFFD and the a is kept.
  const Case cases[] = {
      {std::string("a\0\x2D\x4E", 4), false, U8(u8"a中")},
      {std::string("\0a\x4E\x2D", 4), true, U8(u8"a中")},
      {std::string("\x3D\xD8\x00\xDE", 4), false, U8(u8"😀")},
      {std::string("\x3D\xD8" "a\0", 4), false, U8(u8"\uFFFDa")},  // a lone surrogate
      {std::string("a\0\0\0b\0", 6), false, "a"},
      {std::string("a\0b", 3), false, "a"},  // an odd last byte is dropped
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8FromUtf16Bytes(c.bytes, c.bigEndian), c.utf8) << c.utf8;
}

TEST(AppendUtf8FromCodePoint, WritesOneToFourBytes) {
  struct Case {
    char32_t codePoint;
    std::string utf8;
  };
  // 0x7F and 0x80 lie on either side of the step from one byte to two.
  const Case cases[] = {
      {U'A', "A"},           {0x7F, "\x7F"},           {0x80, "\xC2\x80"},
      {0xE9, U8(u8"é")},     {0x4E2D, U8(u8"中")},     {0x1F600, U8(u8"😀")},
  };
  for (const auto& c : cases) {
    // The leading x shows that the call appends and keeps what is there.
    std::string out = "x";
    AppendUtf8FromCodePoint(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.utf8);
  }
}

}  // namespace
