// The text primitives at their edges: 1-based positions, -1, empty inputs, GBK pairs.
#include <gtest/gtest.h>

#include "base/Text.h"

namespace {

// "中" in GBK is D6 D0; "文" is CE C4. The pair B0 A1 ("啊") has a second byte that,
// followed by A1, looks like the full-width space A1 A1 from the wrong boundary.
const Text kZhong = "\xD6\xD0";

// One search. Both start and expected count bytes from 1, not characters: a match after one GBK
// pair is at 3.
struct FindCase {
  const char* name;
  Text text;
  Text pattern;
  int start;
  bool ignoreCase;
  int expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of
  // dumping the object's raw bytes.
  friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
};

class FindTextTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, GivesPositionOrMinusOne) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindText(c.text, c.pattern, c.start, c.ignoreCase), c.expected);
}

// An empty pattern gives 1, not start, as long as start lies within the text. Pair boundaries
// depend on start: in D6 D0 78, a search from 1 sees the pair D6 D0 and then x, while one from 2
// sees the pair D0 78 and matches there. The lambda turns each name into part of the test's name,
// so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    testing::Values(FindCase{"EmptyPatternFromOne", "abc", "", 1, false, 1},
                    FindCase{"EmptyPatternFromThree", "abc", "", 3, false, 1},
                    FindCase{"EmptyPatternInEmpty", "", "", 1, false, -1},
                    FindCase{"EmptyPatternPastEnd", "abc", "", 4, false, -1},
                    FindCase{"PastEnd", "abc", "c", 4, false, -1},
                    FindCase{"StartBelowOne", "abc", "a", -3, false, 1},
                    FindCase{"CaseSensitiveHit", "aB", "B", 1, false, 2},
                    FindCase{"CaseSensitiveMiss", "aB", "b", 1, false, -1},
                    FindCase{"IgnoreCase", "aB", "b", 1, true, 2},
                    FindCase{"IgnoreCaseUpperPattern", "xxab", "AB", 1, true, 3},
                    FindCase{"FromStart", "abcabc", "abc", 2, false, 4},
                    FindCase{"LongerThanText", "ab", "abc", 1, false, -1},
                    FindCase{"TailTooShort", "abcab", "abc", 3, false, -1},
                    // D6 D0 D6 D0: the pattern D0 D6 lies across the two characters.
                    FindCase{"NotInsidePair", "\xD6\xD0\xD6\xD0", "\xD0\xD6", 1, false, -1},
                    FindCase{"PairAfterPair", "\xD6\xD0\xCE\xC4", "\xCE\xC4", 1, false, 3},
                    // A GBK pair whose second byte is '@' (0x40): "@" must not match it.
                    FindCase{"AsciiTrailByte", "\x81\x40@", "@", 1, false, 3},
                    FindCase{"AsciiTrailByteOnly", "\x81\x40", "@", 1, false, -1},
                    // Stepping starts at p: from byte 2 the trail D0 starts a character.
                    FindCase{"SteppingFromStart", "\xD6\xD0x", "\xD0x", 2, false, 2},
                    FindCase{"LoneLeadAtEnd", "a\xD6", "\xD6", 1, false, 2},
                    FindCase{"IgnoreCaseLeavesNonLetters", "A[", "a{", 1, true, -1}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(ReplaceText, ReplacesEveryCharacterAlignedMatch) {
  EXPECT_EQ(ReplaceText("a-b-c", "-", "+"), "a+b+c");
  EXPECT_EQ(ReplaceText("aaaa", "aa", "a"), "aa");               // no overlap, no re-scan
  EXPECT_EQ(ReplaceText("abc", "b", "bb"), "abbc");              // new text is not searched again
  // The last argument means case-sensitive, the opposite of FindText's ignoreCase: false here lets
  // b match B. Swapping the two conventions compiles without complaint.
  EXPECT_EQ(ReplaceText("aBc", "b", "x", false), "axc");
  EXPECT_EQ(ReplaceText("aBc", "b", "x", true), "aBc");
  // Without a replacement the match is deleted.
  EXPECT_EQ(ReplaceText("abc", "b"), "ac");
  EXPECT_EQ(ReplaceText("", "a", "b"), "");
  // An empty pattern leaves the text alone, although FindText reports a hit at 1 for it; a replace
  // loop that trusted that hit would have nothing to step over.
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceText("\xD6\xD0\xD6\xD0", "\xD0\xD6", "X"), "\xD6\xD0\xD6\xD0");
  EXPECT_EQ(ReplaceText("\x81\x40@", "@", "#"), "\x81\x40#");
}

struct SplitCase {
  const char* name;
  Text text;
  Text delimiter;
  TextArray expected;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, GivesPieces) {
  EXPECT_EQ(SplitText(GetParam().text, GetParam().delimiter), GetParam().expected);
}

// A delimiter closes a piece, so one at the very end adds no empty piece after it: "a\r\nb\r\n"
// gives two pieces, not three. A lone delimiter still closes one empty piece, while empty text
// gives none at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    testing::Values(SplitCase{"Empty", "", "\r\n", {}}, SplitCase{"NoDelimiter", "x", "\r\n", {"x"}},
                    SplitCase{"EmptyDelimiter", "a\r\nb", "", {"a\r\nb"}},
                    SplitCase{"FinalLineEnd", "a\r\nb\r\n", "\r\n", {"a", "b"}},
                    SplitCase{"NoFinalLineEnd", "a\r\nb\r\nc", "\r\n", {"a", "b", "c"}},
                    SplitCase{"EmptyPiece", "a\r\n\r\nb\r\n", "\r\n", {"a", "", "b"}},
                    SplitCase{"LeadingDelimiter", "\r\na", "\r\n", {"", "a"}},
                    SplitCase{"OnlyDelimiter", "\r\n", "\r\n", {""}},
                    SplitCase{"LfAloneIsNotCrLf", "a\nb\n", "\r\n", {"a\nb\n"}},
                    // 0x81 0x0D is one character: its second byte is no CR.
                    SplitCase{"CrInsidePair", "a\x81\r\nb", "\r\n", {"a\x81\r\nb"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(TrimText, RemovesAsciiAndFullWidthSpacesAtBothEnds) {
  EXPECT_EQ(TrimText("\ta "), "\ta");                           // a tab is no space
  // Both kinds of space are trimmed in one run: once the full-width one is gone, the ASCII space
  // before it goes too.
  EXPECT_EQ(TrimText("a \xA1\xA1"), "a");                        // ASCII space, then full-width space
  EXPECT_EQ(TrimText("\xA1\xA1 a b \xA1\xA1 "), "a b");
  EXPECT_EQ(TrimText("   "), "");
  EXPECT_EQ(TrimText(""), "");
  // B0 A1 A1 B0: the A1 A1 in the middle is not a character, so nothing is trimmed.
  EXPECT_EQ(TrimText("\xB0\xA1\xA1\xB0"), "\xB0\xA1\xA1\xB0");
  // The final A1 is the second half of B0 A1, so looking at the last byte alone is not enough to
  // recognise a space.
  EXPECT_EQ(TrimText("x\xB0\xA1"), "x\xB0\xA1");
}

TEST(RemoveSpaces, RemovesEverySpaceCharacter) {
  EXPECT_EQ(RemoveSpaces(" a \xA1\xA1 b\t"), "ab\t");
  // Removing the middle A1 A1 would join the outer bytes into B0 B0, a different character in
  // place of the two that were there.
  EXPECT_EQ(RemoveSpaces("\xB0\xA1\xA1\xB0"), "\xB0\xA1\xA1\xB0");
  EXPECT_EQ(RemoveSpaces(""), "");
}

TEST(TextCuts, LeftRightMid) {
  EXPECT_EQ(TextMid("abcdef", 10, 2), "");
  // Position 0 gives nothing; it is not raised to 1 the way FindText raises a start below 1.
  EXPECT_EQ(TextMid("abcdef", 0, 2), "");
  // A count past the end is cut to what is left: from 5, only two of the ten bytes exist.
  EXPECT_EQ(TextMid("abcdef", 5, 10), "ef");
  EXPECT_EQ(TextMid("abcdef", 2, 0), "");
  EXPECT_EQ(TextLeft("abc", 5), "abc");
  EXPECT_EQ(TextLeft("abc", -1), "");
  EXPECT_EQ(TextRight("abc", 2), "bc");
  EXPECT_EQ(TextRight("abc", 0), "");
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(ConcatText("a", Text("bc"), std::string_view("d")), "abcd");
}

// The third argument true means case-sensitive. Only the sign of the result is checked, so callers
// should not rely on its size.
TEST(CompareText, SignAndCase) {
  EXPECT_LT(CompareText("a", "b", true), 0);
  EXPECT_GT(CompareText("b", "a", true), 0);
  EXPECT_EQ(CompareText("ABC", "abc", false), 0);
  EXPECT_NE(CompareText("ABC", "abc", true), 0);
  // A text that is a prefix of the other sorts before it.
  EXPECT_LT(CompareText("ab", "abc", true), 0);
  EXPECT_TRUE(TextEqual("", ""));
  EXPECT_FALSE(TextEqual("a", "A"));
  // Trailing spaces count; trim first where they should not.
  EXPECT_FALSE(TextEqual("a ", "a"));
}

TEST(Conversions, BytesAndIntegers) {
  // The text ends at the first zero byte, so 0x62 is dropped and binary data does not survive this
  // conversion.
  EXPECT_EQ(BytesToText(ByteBlock{0x61, 0x00, 0x62}), "a");
  EXPECT_EQ(TextToBytes("ab"), (ByteBlock{0x61, 0x62}));
  EXPECT_TRUE(TextToBytes("").empty());
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(0), "0");
  // Low byte first, with missing high bytes taken as zero: 0x01 + 0x02 * 256 = 513.
  EXPECT_EQ(ReadIntFromBytes(ByteBlock{0x01, 0x02}), 0x0201);
  EXPECT_EQ(ReadIntFromBytes(ByteBlock{0xFF, 0xFF, 0xFF, 0xFF}), -1);
  EXPECT_EQ(ReadTextFromBytes(ByteBlock{0x61, 0x62}), "ab");
  EXPECT_EQ(ZeroBytes(3), (ByteBlock{0, 0, 0}));
  // A negative count gives an empty block rather than being converted to a huge unsigned size.
  EXPECT_TRUE(ZeroBytes(-1).empty());
  EXPECT_EQ(BytesLeft(ByteBlock{1, 2, 3}, 2), (ByteBlock{1, 2}));
  EXPECT_EQ(ConcatBytes(ByteBlock{1}, ByteBlock{}, ByteBlock{2, 3}), (ByteBlock{1, 2, 3}));
  EXPECT_EQ(TextAtAddress(nullptr), "");
  EXPECT_EQ(TextAtAddress("xy"), "xy");
  // In binary 6 is 110 and 3 is 011: they share 010, which is 2, and together cover 111, which is
  // 7.
  EXPECT_EQ(BitAnd(6, 3), 2);
  EXPECT_EQ(BitOr(6, 3), 7);
}

struct IntCase {
  Text text;
  std::int32_t expected;
};

TEST(TextToInt, FoldsFullWidthFormsFirst) {
  // Leading white space and one sign are accepted, then digits are read up to the first other
  // character, so "  -45x" gives -45; without digits the result is 0. A full-width digit is A3
  // followed by the ASCII code plus 0x80: B1 - 0x80 = 0x31, which is '1'.
  const IntCase cases[] = {
      {"123", 123},
      {"  -45x", -45},
      {"+7", 7},
      {"abc", 0},
      {"", 0},
      {"\xA3\xB1\xA3\xB2", 12},          // full-width 1 2
      {"\xA3\xAD\xA3\xB5", -5},          // full-width minus, 5
      {"\xA1\xA1\xA3\xB9", 9},           // full-width space, 9
      {"\t\r\n8", 8},
      {"2147483647", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;
}

TEST(FloorToInt, SnapsNearIntegersThenFloors) {
  // 2.9999999999995 is 5e-13 below 3 and counts as 3, which absorbs rounding noise from earlier
  // arithmetic; 2.9999 is 1e-4 below and is floored to 2. Flooring goes down, not towards zero, so
  // -0.5 gives -1.
  const std::pair<double, std::int32_t> cases[] = {
      {2.9999999999995, 3}, {2.5, 2}, {-0.5, -1}, {7.0, 7}, {-2.9999999999995, -3}, {-7.0, -7}, {0.0, 0},
      {2.9999, 2},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(FloorToInt(x), expected) << x;
}

// The result is a 0-based offset, which is also the number of bytes to keep, unlike FindText's
// positions. Without a mark it is the full length, never -1.
TEST(TextEndMark, StopsAtZeroOrEofOutsidePairs) {
  EXPECT_EQ(TextEndMark(std::string_view("ab\0c", 4)), 2u);
  // The literal is split because c is a hex digit: "\x1Ac" would be read as one escape.
  EXPECT_EQ(TextEndMark("ab\x1A" "c"), 2u);
  EXPECT_EQ(TextEndMark("abc"), 3u);
  EXPECT_EQ(TextEndMark(std::string_view("\x81\x00x\0", 4)), 3u);  // 81 00 is one character
  // The first 1A is the second byte of a pair and is passed over; the one at offset 3 stands alone
  // and ends the text.
  EXPECT_EQ(TextEndMark("\x81\x1A" "x\x1A"), 3u);
}

}  // namespace
