// The IndexNow key's rule at its edges, and the key made from random bytes: its length,
// its alphabet, the bytes it must skip so every character is equally likely, and the
// empty key when the bytes run out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/IndexNowKey.h"

namespace {

struct KeyCase {
  const char* name;
  std::string key;
  bool valid;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class IndexNowKeyRule : public testing::TestWithParam<KeyCase> {};

TEST_P(IndexNowKeyRule, HoldsTheProtocolsRule) { EXPECT_EQ(IsIndexNowKey(GetParam().key), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexNowKeyRule,
    testing::Values(KeyCase{"Empty", "", false}, KeyCase{"SevenCharacters", "abcdefg", false},
                    KeyCase{"EightCharacters", "abcdefgh", true}, KeyCase{"EveryKind", "aZ09-xY8", true},
                    KeyCase{"OneHundredTwentyEight", std::string(128, 'k'), true},
                    KeyCase{"OneHundredTwentyNine", std::string(128, 'k') + "k", false},
                    KeyCase{"Underscore", "abcd_efgh", false}, KeyCase{"Space", "abcd efgh", false},
                    KeyCase{"Dot", "abcd.efgh", false}, KeyCase{"NonAscii", "abcdefg\xE4\xB8\xAD", false},
                    KeyCase{"ZeroByte", std::string("abcd\0efgh", 9), false}));

TEST(IndexNowKeyFromRandom, MakesAKeyOfTheRuleFromEveryUsableByte) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<unsigned char>(i));
  const Text key = IndexNowKeyFromRandom(bytes);
  ASSERT_EQ(key.size(), kIndexNowGeneratedKeyLength);
  EXPECT_TRUE(IsIndexNowKey(key));
  // Bytes 0 to 31 give the alphabet's first 32 characters in order.
  EXPECT_EQ(key, "abcdefghijklmnopqrstuvwxyzABCDEF");
}

TEST(IndexNowKeyFromRandom, SkipsTheBytesThatWouldFavourTheFirstCharacters) {
  // 252 to 255 would map to the alphabet's first four once more: they are skipped.
  std::vector<unsigned char> bytes(40, 252);
  bytes.insert(bytes.end(), {255, 254, 253});
  for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<unsigned char>(62 + 63 * (i % 3)));  // '-' each
  EXPECT_EQ(IndexNowKeyFromRandom(bytes), std::string(32, '-'));
}

TEST(IndexNowKeyFromRandom, IsEmptyWhenTheBytesRunOut) {
  const std::vector<unsigned char> few(31, 7);
  EXPECT_EQ(IndexNowKeyFromRandom(few), "");
  const std::vector<unsigned char> unusable(500, 253);
  EXPECT_EQ(IndexNowKeyFromRandom(unusable), "");
}

TEST(IndexNowKeyFromRandom, ReachesEveryCharacterOfTheAlphabet) {
  std::set<char> seen;
  for (int start = 0; start < 252; start += 32) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<unsigned char>((start + i) % 252));
    for (const char c : IndexNowKeyFromRandom(bytes)) seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 63u);
}

}  // namespace
