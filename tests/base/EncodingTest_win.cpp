// The conversions through the platform's code pages: GBK, UTF-16, UTF-8 and other code
// pages, the lossy, percent-encoding and strict ways.
#include <gtest/gtest.h>

#include <array>

#include "base/Encoding.h"
#include "harness/TestSupport.h"

namespace {

using testsupport::Gbk;

std::string U8(std::u8string_view utf8) { return std::string(utf8.begin(), utf8.end()); }

TEST(Utf16FromGbk, TakesEveryByteThroughCodePage936) {
  EXPECT_EQ(Utf16FromGbk(""), L"");
  EXPECT_EQ(Utf16FromGbk("abc"), L"abc");
  EXPECT_EQ(Utf16FromGbk(Gbk(u8"校验")), L"\x6821\x9A8C");
  EXPECT_EQ(Utf16FromGbk(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));  // a zero byte is a character
}

TEST(Utf16FromGbk, IntoABufferOfTheCallers) {
  std::array<wchar_t, 8> buffer{};
  EXPECT_EQ(Utf16FromGbkInto(Gbk(u8"a校验"), buffer), 3u);
  EXPECT_EQ(std::wstring_view(buffer.data(), 3), L"a\x6821\x9A8C");
  EXPECT_EQ(Utf16FromGbkInto("", buffer), 0u);
  // A GBK character is never more units than bytes: its byte count always fits.
  const Text text = Gbk(u8"中文中文");
  std::array<wchar_t, 8> exact{};
  EXPECT_EQ(Utf16FromGbkInto(text, exact), 4u);
  std::array<wchar_t, 3> small{};
  EXPECT_EQ(Utf16FromGbkInto(text, small), 0u);  // too small: nothing
}

TEST(GbkFromUtf16, MakesGbkOrAStandIn) {
  EXPECT_EQ(GbkFromUtf16(L""), "");
  EXPECT_EQ(GbkFromUtf16(L"a\x6821\x9A8C"), Gbk(u8"a校验"));
  EXPECT_EQ(GbkFromUtf16(L"a\xD55C"), "a?");  // 한: no GBK form
  EXPECT_EQ(GbkFromUtf16(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
}

// What the network floor hands back: up to the first zero unit.
TEST(GbkFromUtf16Composed, EndsAtTheFirstZeroUnit) {
  struct Case {
    std::wstring in;
    Text out;
  };
  const Case cases[] = {
      {L"", ""},
      {std::wstring(1, L'\0'), ""},
      {std::wstring(L"ab\0c", 4), "ab"},
      {L"a\x6821\x9A8C", Gbk(u8"a校验")},  // no terminator: all units
      {L"a\xD55C", "a?"},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkFromUtf16Composed(c.in), c.out) << testsupport::Utf8(c.out);
}

TEST(GbkFromUtf16OrPercent, PercentEncodesOnlyWhatGbkLacks) {
  struct Case {
    std::wstring in;
    Text out;
  };
  const Case cases[] = {
      {L"", ""},
      {L"http://a/\x65B0\x95FB", Gbk(u8"http://a/新闻")},
      {L"a\xD55C" L"b", "a%ED%95%9Cb"},                    // 한
      {L"\x65B0\xD83D\xDE00", Gbk(u8"新") + "%F0%9F%98%80"},  // a surrogate pair is one character
      {L"\x00E9", Gbk(u8"é")},                              // GBK has é
  };
  for (const auto& c : cases) EXPECT_EQ(GbkFromUtf16OrPercent(c.in), c.out) << c.out;
  EXPECT_EQ(GbkFromUtf16OrPercent(std::u16string_view(u"a\xD55C")), "a%ED%95%9C");
}

TEST(GbkFromUtf8, DecodesServiceAnswers) {
  struct Case {
    std::string in;
    Text out;
  };
  const Case cases[] = {
      {"[]", "[]"},
      {U8(u8"校验通过"), Gbk(u8"校验通过")},
      {U8(u8"a한b"), "a?b"},  // no GBK form and no best fit
      {std::string("a\0b", 3), "a"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkFromUtf8(c.in), c.out) << testsupport::Utf8(c.out);
}

TEST(GbkFromUtf8OrPercent, KeepsAnAddressWhole) {
  EXPECT_EQ(GbkFromUtf8OrPercent(U8(u8"http://a/新闻/한")), Gbk(u8"http://a/新闻/") + "%ED%95%9C");
  EXPECT_EQ(GbkFromUtf8OrPercent(""), "");
}

TEST(Utf8FromGbk, EveryGbkCharacterHasAForm) {
  EXPECT_EQ(Utf8FromGbk(""), "");
  EXPECT_EQ(Utf8FromGbk("plain ascii"), "plain ascii");
  EXPECT_EQ(Utf8FromGbk(Gbk(u8"中文 堃")), U8(u8"中文 堃"));
  std::string out = "x,";
  AppendUtf8FromGbk(out, Gbk(u8"校验"));
  AppendUtf8FromGbk(out, ",ascii");
  EXPECT_EQ(out, U8(u8"x,校验,ascii"));
}

TEST(Utf8FromGbkStrict, ConvertsEveryGbkText) {
  struct Case {
    Text in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {Gbk(u8"http://站点/中文"), U8(u8"http://站点/中文")},
      // 堃 and 镕 are GBK but not GB 2312: they convert too.
      {Gbk(u8"堃"), U8(u8"堃")},
      {Gbk(u8"朱镕基"), U8(u8"朱镕基")},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> utf8 = Utf8FromGbkStrict(c.in);
    ASSERT_TRUE(utf8) << c.out;
    EXPECT_EQ(*utf8, c.out);
  }
}

TEST(Utf8FromGbkStrict, FailsWholeForBytesThatAreNoGbk) {
  const Text cases[] = {
      {'a', '\xFF'},  // 0xFF is no GBK byte
      {'a', '\xD6'},  // a lead byte without its trail
  };
  for (const auto& c : cases) EXPECT_FALSE(Utf8FromGbkStrict(c)) << c;
}

TEST(Utf8FromGbkStrict, GrowsWithLongInput) {
  Text long_text;
  for (int i = 0; i < 20000; ++i) long_text += Gbk(u8"中");
  const std::optional<std::string> out = Utf8FromGbkStrict(long_text);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 60000u);
  EXPECT_EQ(out->substr(0, 3), U8(u8"中"));
}

TEST(Utf16FromUtf8, BothWays) {
  EXPECT_EQ(Utf16FromUtf8(U8(u8"abc")), L"abc");
  EXPECT_EQ(Utf16FromUtf8(""), L"");
  EXPECT_EQ(Utf16FromUtf8(U8(u8"中😀")), L"\x4E2D\xD83D\xDE00");
  EXPECT_EQ(Utf8FromUtf16(L"\x4E2D\xD83D\xDE00"), U8(u8"中😀"));
  EXPECT_EQ(Utf8FromUtf16(L""), "");
}

TEST(Utf8FromCodePage, DecodesTheDeclaredCodePage) {
  struct Case {
    std::string in;
    unsigned codePage;
    std::string out;
  };
  const Case cases[] = {
      {Gbk(u8"中文"), 936, U8(u8"中文")},
      {"\xA4\xA4\xA4\xE5", 950, U8(u8"中文")},  // Big5
      {"\x93\xFA\x96\x7B", 932, U8(u8"日本")},  // Shift_JIS
      {"caf\xE9", 1252, U8(u8"café")},
      {"abc", 20127, "abc"},                     // US-ASCII
      {U8(u8"中文"), kUtf8CodePage, U8(u8"中文")},
      {"", 936, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8FromCodePage(c.in, c.codePage), c.out) << c.codePage;
  EXPECT_EQ(Utf16FromCodePage("\xA4\xA4\xA4\xE5", 950), L"\x4E2D\x6587");
}

}  // namespace
