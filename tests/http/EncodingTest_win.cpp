// The GBK / UTF-16 / UTF-8 conversions and the charset conversion by iconv names.
#include <gtest/gtest.h>

#include "harness/TestSupport.h"
#include "http/Encoding.h"

namespace {

using testsupport::Gbk;

// Checks the conversions between GBK, UTF-16 and UTF-8, and those between charsets given by name,
// byte for byte. The Bytes overloads build the input and expected blocks from numbers, UTF-8
// literals or narrow text, while Gbk supplies text in the program's own encoding. Most tests walk
// a table of cases and compare whole blocks, so a stray terminator or a partial result shows up.
ByteBlock Bytes(std::initializer_list<int> values) {
  ByteBlock out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

ByteBlock Bytes(std::u8string_view utf8) { return ByteBlock(utf8.begin(), utf8.end()); }
ByteBlock Bytes(std::string_view text) { return ByteBlock(text.begin(), text.end()); }

TEST(AnsiToUtf16, TerminatesEveryNonEmptyText) {
  EXPECT_EQ(http::AnsiToUtf16(""), ByteBlock());
  EXPECT_EQ(http::AnsiToUtf16("abc"), Bytes({0x61, 0, 0x62, 0, 0x63, 0, 0, 0}));
  // The units are little-endian: U+6821 becomes 21 68 and U+9A8C becomes 8C 9A, followed by a
  // two-byte zero. Empty text gets no terminator at all.
  EXPECT_EQ(http::AnsiToUtf16(Gbk(u8"校验")), Bytes({0x21, 0x68, 0x8C, 0x9A, 0, 0}));
}

TEST(Utf16ToAnsi, EndsAtTheFirstZeroUnit) {
  struct Case {
    ByteBlock in;
    Text out;
  };
  // A zero unit ends the text even with more behind it, so the third case loses its "c".
  const Case cases[] = {
      {{}, ""},
      {Bytes({0, 0}), ""},
      {Bytes({0x61, 0, 0x62, 0, 0, 0, 0x63, 0}), "ab"},
      {Bytes({0x61, 0, 0x62}), "a"},                        // the odd last byte is ignored
      {Bytes({0x61, 0, 0x21, 0x68, 0x8C, 0x9A}), Gbk(u8"a校验")},  // no terminator: all units
  };
  for (const auto& c : cases) EXPECT_EQ(http::Utf16ToAnsi(c.in), c.out);
}

// Differs from AnsiToUtf16, which ends its result with a zero unit: here "abc" gives six bytes,
// not eight.
TEST(Utf8ToUtf16, CarriesNoTerminator) {
  EXPECT_EQ(http::Utf8ToUtf16(Bytes(u8"abc")), Bytes({0x61, 0, 0x62, 0, 0x63, 0}));
  EXPECT_EQ(http::Utf8ToUtf16({}), ByteBlock());
}

TEST(Utf8ToAnsi, DecodesServiceAnswers) {
  struct Case {
    ByteBlock in;
    Text out;
  };
  // A zero byte ends the text here too, so 'a', 0, 'b' gives "a". A character without a GBK form
  // becomes "?" and does not fail the call.
  const Case cases[] = {
      {Bytes(u8"[]"), "[]"},
      {Bytes(u8"校验通过"), Gbk(u8"校验通过")},
      {Bytes(u8"a한b"), "a?b"},  // no GBK form and no best fit
      {Bytes({'a', 0, 'b'}), "a"},
      {{}, ""},
  };
  // The expected text is GBK, so it is turned into UTF-8 to be readable in a failure message.
  for (const auto& c : cases) EXPECT_EQ(http::Utf8ToAnsi(c.in), c.out) << testsupport::Utf8(c.out);
}

TEST(ConvertCharset, ConvertsBetweenNamedCharsets) {
  struct Case {
    ByteBlock in;
    const char* from;
    const char* to;
    ByteBlock out;
  };
  // The names are accepted in either case. The GB18030 rows can expect GBK bytes because both
  // encodings write these two characters alike.
  const Case cases[] = {
      {Bytes(Gbk(u8"http://站点/中文")), "GB2312", "UTF-8", Bytes(u8"http://站点/中文")},
      // 堃 is GBK but not GB 2312: GB2312 is converted as GBK so it survives.
      {Bytes(Gbk(u8"堃")), "GB2312", "UTF-8", Bytes(u8"堃")},
      {Bytes(u8"中文"), "utf-8", "gbk", Bytes(Gbk(u8"中文"))},
      {Bytes(u8"中文"), "UTF-8", "CP936", Bytes(Gbk(u8"中文"))},
      {Bytes({0xA4, 0xA4, 0xA4, 0xE5}), "BIG5", "UTF-8", Bytes(u8"中文")},
      {Bytes(u8"日本"), "UTF-8", "SHIFT_JIS", Bytes({0x93, 0xFA, 0x96, 0x7B})},
      {Bytes(u8"ab"), "UTF-8", "UTF-16LE", Bytes({'a', 0, 'b', 0})},
      {Bytes({0, 'a', 0, 'b'}), "UTF-16BE", "UTF-8", Bytes(u8"ab")},
      {Bytes(u8"中文"), "UTF-8", "GB18030", Bytes(Gbk(u8"中文"))},
      {Bytes(Gbk(u8"中文")), "GB18030", "UTF-8", Bytes(u8"中文")},
      {Bytes(u8"abc"), "US-ASCII", "UTF-8", Bytes(u8"abc")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::ConvertCharset(c.in, c.from, c.to), c.out) << c.from << " -> " << c.to;
  }
}

// One bad spot discards the whole result, even the good "a" before it. ConvertCharset is stricter
// here than Utf8ToAnsi, which puts "?" for the same Korean letter. The result alone does not tell
// a failure from empty input.
TEST(ConvertCharset, FailsWholeWithAnEmptyBlock) {
  struct Case {
    ByteBlock in;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {{}, "GB2312", "UTF-8"},
      {Bytes(u8"abc"), "NO-SUCH-CHARSET", "UTF-8"},
      {Bytes(u8"abc"), "UTF-8", "NO-SUCH-CHARSET"},
      {Bytes({'a', 0xC3, 0x28}), "UTF-8", "GBK"},    // invalid UTF-8
      {Bytes({'a', 0xFF}), "GB2312", "UTF-8"},        // 0xFF is no GBK byte
      {Bytes({'a', 0xD6}), "GBK", "UTF-8"},           // a lead byte without its trail
      {Bytes(u8"a한"), "UTF-8", "GB2312"},           // no form in the target
      {Bytes({'a', 0, 'b'}), "UTF-16LE", "UTF-8"},    // half a code unit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::ConvertCharset(c.in, c.from, c.to), ByteBlock()) << c.from << " -> " << c.to;
  }
}

TEST(ConvertCharset, GrowsWithLongInput) {
  Text long_text;
  for (int i = 0; i < 20000; ++i) long_text += Gbk(u8"中");
  const ByteBlock out = http::ConvertCharset(Bytes(long_text), "GB2312", "UTF-8");
  // Each character takes two bytes in GBK and three in UTF-8, so 40000 bytes grow to 60000. The
  // assertion stops the test before begin() + 3 could run past a short result.
  ASSERT_EQ(out.size(), 60000u);
  EXPECT_EQ(ByteBlock(out.begin(), out.begin() + 3), Bytes(u8"中"));
}

}  // namespace
