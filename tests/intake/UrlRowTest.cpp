// A URL is one line: the rule itself, and a sitemap's locations through it, whether
// the line break is written as a reference, as it is, or as another control character.
#include <gtest/gtest.h>

#include "base/PackedTexts.h"
#include "intake/SitemapLocations.h"
#include "intake/UrlRow.h"

namespace {

TEST(UrlRow, ControlCharactersArePercentEncoded) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"http://a/1", "http://a/1"},
      {"http://a/1\r\nhttp://a/2", "http://a/1%0D%0Ahttp://a/2"},
      {std::string("a\0b", 3), "a%00b"},
      {"a\x1A" "b\x7F" "c\x1F", "a%1Ab%7Fc%1F"},
      {"a\tb", "a%09b"},
      {"\xD6\xD0\x01", "\xD6\xD0%01"},  // a GBK character before it stays whole
      {"a b~", "a b~"},                  // a space and the highest printable byte are no control
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OneLineRow(c.in), c.out) << c.in;
    EXPECT_EQ(HasControlCharacter(c.in), c.in != c.out) << c.in;
    EXPECT_FALSE(HasControlCharacter(OneLineRow(c.in))) << c.in;
  }
}

// Long rows go through the word-at-a-time search: a control byte at any place is seen.
TEST(UrlRow, AControlByteIsSeenAtEveryPlace) {
  for (std::size_t at = 0; at < 40; ++at) {
    std::string row(40, 'x');
    row[at] = '\n';
    EXPECT_TRUE(HasControlCharacter(row)) << at;
    row[at] = '\x7F';
    EXPECT_TRUE(HasControlCharacter(row)) << at;
    row[at] = '\x80';
    EXPECT_FALSE(HasControlCharacter(row)) << at;
  }
}

TEST(UrlRow, SitemapLocationsKeepToOneLine) {
  const LocationCodec codec{[](std::string_view b, unsigned) { return std::string(b); },
                            [](std::string_view u) { return Text(u); }};
  const struct {
    const char* name;
    std::string loc;
    Text row;
  } cases[] = {
      {"references", "http://a/1&#13;&#10;http://a/2", "http://a/1%0D%0Ahttp://a/2"},
      {"raw line break inside", "http://a/1\r\nx", "http://a/1%0D%0Ax"},
      {"end-of-file byte", "http://a/&#26;1", "http://a/%1A1"},
      {"tab inside", "http://a/x\ty", "http://a/x%09y"},
      {"the line breaks around it trimmed", "\r\n  http://a/1&#10;\r\n", "http://a/1"},
      {"DEL", "http://a/\x7F", "http://a/%7F"},
      {"plain", "http://a/1", "http://a/1"},
  };
  for (const auto& c : cases) {
    const std::string doc = "<urlset><url><loc>" + c.loc + "</loc></url></urlset>";
    for (const ExtractMethod method : {ExtractMethod::kFast, ExtractMethod::kFull}) {
      const DocumentLocations found = ExtractLocations(ByteBlock(doc.begin(), doc.end()), codec, method);
      ASSERT_EQ(found.locations.size(), 1u) << c.name;
      EXPECT_EQ(found.locations[0], c.row) << c.name;
    }
  }
}

}  // namespace
