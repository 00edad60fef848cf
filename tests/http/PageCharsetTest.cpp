// The charset stage on page bodies: declared charsets decoded to GBK, GBK ones left raw.
#include <gtest/gtest.h>

#include "harness/TestSupport.h"
#include "http/PageCharset.h"
#include "http/RegexObject_win.h"

namespace {

using testsupport::Gbk;

// The overloads copy the characters as plain bytes, zero bytes included, so a body can hold UTF-8,
// GBK or Big5 whatever the encoding of this source.
ByteBlock Bytes(std::string_view s) { return ByteBlock(s.begin(), s.end()); }
ByteBlock Bytes(std::u8string_view s) { return ByteBlock(s.begin(), s.end()); }

// Each body gets a new RegexObject, so no match or pattern left by one case can influence the
// next.
Text Decode(const ByteBlock& body) {
  http::RegexObject regex;
  return http::DecodePageText(body, regex);
}

TEST(DecodePageText, DecodesDeclaredCharsets) {
  struct Case {
    ByteBlock body;
    Text text;
  };
  // The Big5 bytes A4 A4 A4 E5 spell 中文. They are written as escapes because a u8 literal would
  // store the UTF-8 form, and the page would then contradict its own declaration.
  const std::string big5Body = std::string("<html><head><meta charset=big5></head><body>") + "\xA4\xA4\xA4\xE5" + "</body>";
  const Case cases[] = {
      {Bytes(u8"<html><head><meta charset=\"utf-8\"></head><body>中文页面</body></html>"),
       Gbk(u8"<html><head><meta charset=\"utf-8\"></head><body>中文页面</body></html>")},
      {Bytes(u8"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">校验"),
       Gbk(u8"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">校验")},
      {Bytes(big5Body), Gbk(u8"<html><head><meta charset=big5></head><body>中文</body>")},
      {Bytes(u8"<meta charset=utf-8>한"), "<meta charset=utf-8>?"},  // no GBK form
  };
  // The expected text is GBK, so it is turned into UTF-8 for a readable failure message.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.body), c.text) << testsupport::Utf8(c.text);
}

TEST(DecodePageText, LeavesGbkPagesAndUndeclaredBodiesRaw) {
  const Text gbkPage = Gbk(u8"<meta content=\"text/html; charset=gb2312\">中文");
  const Text gbkPage2 = Gbk(u8"<meta charset=gbk>中文");
  // The tag begins at byte 1106 (6 for the html tag plus 1100 spaces).
  const Text padded = ConcatText("<html>", std::string(1100, ' '), "<meta charset=utf-8>");
  const Text broken = "<meta\r\ncharset=utf-8>";
  struct Case {
    ByteBlock body;
    Text text;
  };
  // The body with an embedded zero has its length, 23, spelled out, since a bare literal would end
  // at the zero. Its expected text is just "ab": the raw text stops at the first zero byte, and
  // the declaration behind it has no effect.
  const Case cases[] = {
      {Bytes(gbkPage), gbkPage},
      {Bytes(gbkPage2), gbkPage2},
      {Bytes("[]"), "[]"},
      {Bytes(padded), padded},  // declared past the first 1024 bytes
      {Bytes(broken), broken},  // "." does not cross the line end
      {Bytes(std::string("ab\0<meta charset=utf-8>", 23)), "ab"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.body), c.text);
}

TEST(DecodePageText, ConvertsUpperCaseGbkAsAnyOtherName) {
  const Text page = Gbk(u8"<meta charset=GBK>中文");
  // The page is GBK already, so a conversion from GBK to GBK has to give back the same bytes.
  EXPECT_EQ(Decode(Bytes(page)), page);
}

TEST(DecodePageText, KeepsTheRawTextForAnUnknownCharset) {
  const Text page = "<meta charset=x-no-such-set>abc";
  EXPECT_EQ(Decode(Bytes(page)), page);
}

}  // namespace

namespace {

TEST(MayDeclareCharset, LooksForTheMetaTagInAnyCase) {
  EXPECT_TRUE(http::MayDeclareCharset("<head><META charset=x>"));
  // A bare tag name at the very end is enough. True means only that a declaration is possible, not
  // that a charset was found.
  EXPECT_TRUE(http::MayDeclareCharset("<meta"));
  EXPECT_FALSE(http::MayDeclareCharset("[]"));
  EXPECT_FALSE(http::MayDeclareCharset("<met"));
  EXPECT_FALSE(http::MayDeclareCharset(""));
}

}  // namespace
