// The duplicate test: whole lines only, either line end, empty never logged.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "submit/LogBytes.h"
#include "submit/LogIndex.h"

namespace {

// Checks that LogIndex, filled from a log's bytes by Assign, finds through Contains just the URLs
// that stand as lines in it. Two tables drive parameterised tests: one asks for a single URL per
// log, the other strips zero and 0x1A bytes with DropEndMarks first and then holds TailLines and
// LogIndex to the same lines. Two plain tests cover a large log and a second Assign. Each log sits
// in a string that outlives the lookups, so nothing here shows whether the index copies its bytes.
struct LookupCase {
  const char* name;
  std::string log;
  std::string url;
  bool logged;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
  // struct's raw bytes.
  friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class LogIndexLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(LogIndexLookup, MatchesWholeLinesOnly) {
  const LookupCase& c = GetParam();
  LogIndex lines;
  lines.Assign(c.log);
  EXPECT_EQ(lines.Contains(c.url), c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogIndexLookup,
    testing::Values(LookupCase{"CrLfLine", "http://a/1\r\nhttp://a/2\r\n", "http://a/2", true},
                    LookupCase{"LfOnlyLog", "http://a/1\nhttp://a/2\n", "http://a/1", true},
                    LookupCase{"MixedLineEnds", "http://a/1\nhttp://a/2\r\nhttp://a/3", "http://a/3", true},
                    LookupCase{"LastLineWithoutEnd", "http://a/1\r\nhttp://a/2", "http://a/2", true},
                    LookupCase{"PrefixOfLongerLine", "http://a/page-2\r\n", "http://a/page", false},
                    LookupCase{"PartBeforeQuery", "http://a/p?x=1\r\n", "http://a/p", false},
                    LookupCase{"InnerPart", "http://a/b/c\r\n", "a/b", false},
                    LookupCase{"LongerThanLine", "http://a/p\r\n", "http://a/p2", false},
                    LookupCase{"CaseMatters", "http://a/P\r\n", "http://a/p", false},
                    LookupCase{"EmptyUrlWithLog", "http://a/1\r\n\r\n", "", false},
                    LookupCase{"EmptyUrlEmptyLog", "", "", false},
                    LookupCase{"UrlWithLineEndIsNotALine", "http://a/1\r\n", "http://a/1\r\n", false},
                    LookupCase{"Utf8Line", "http://a/\xE4\xB8\xAD\r\n", "http://a/\xE4\xB8\xAD", true},
                    LookupCase{"DuplicateLines", "http://a/1\r\nhttp://a/1\r\nhttp://a/2\r\n", "http://a/2", true},
                    LookupCase{"LoneCrIsPartOfTheLine", "http://a/1\rx\r\n", "http://a/1", false}));

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string Raw(const char (&bytes)[N]) {
  // N counts the literal's closing zero: "a\0b\r\n" has N = 6 and gives 5 bytes. Without the
  // length, the string would stop at the first zero.
  return std::string(bytes, N - 1);
}

struct MarksCase {
  const char* name;
  std::string bytes;
  std::vector<std::string_view> lines;
  friend void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }
};

class LogEndMarks : public testing::TestWithParam<MarksCase> {};

// Zero and end-of-file bytes are part of no line and end none, in the snapshot's line
// set and in the lines read from the log's end alike.
TEST_P(LogEndMarks, AreDroppedAndEndNothing) {
  // A copy, because DropEndMarks edits in place and the parameter is const.
  std::string bytes = GetParam().bytes;
  DropEndMarks(bytes);
  EXPECT_EQ(TailLines(bytes), GetParam().lines);
  LogIndex lines;
  lines.Assign(bytes);
  // The equal count rules out extra lines, which the lookups below could not notice.
  EXPECT_EQ(lines.LineCount(), GetParam().lines.size());
  for (const std::string_view line : GetParam().lines) EXPECT_TRUE(lines.Contains(line)) << line;
}

// In BetweenCrAndLf, dropping the zero brings CR and LF together again, so "a\r\0\nb" reads as "a"
// and "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, LogEndMarks,
    testing::Values(MarksCase{"None", "a\r\nb\r\n", {"a", "b"}},
                    MarksCase{"ZerosBetweenLines", Raw("a\r\n\0\0\0\r\nb\r\n"), {"a", "b"}},
                    MarksCase{"EndOfFileOnItsOwnLine", "a\r\n\x1A\r\nb\r\n", {"a", "b"}},
                    MarksCase{"GluedToALine", Raw("\x1A\0a\r\nb\x1A\r\n"), {"a", "b"}},
                    MarksCase{"InsideALine", Raw("a\0b\r\n"), {"ab"}},
                    MarksCase{"BetweenCrAndLf", Raw("a\r\0\nb"), {"a", "b"}},
                    MarksCase{"OnlyMarks", Raw("\0\x1A\0"), {}}));

TEST(LogIndex, ManyLinesAllFoundAndNeighboursNot) {
  std::string log;
  for (int i = 0; i < 50000; ++i) log += "https://site.example/p/" + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  LogIndex lines;
  lines.Assign(log);
  EXPECT_EQ(lines.LineCount(), 50000u);
  // The odd step visits even and odd numbers in turn, so lines with either end are sampled.
  for (int i = 0; i < 50000; i += 7) {
    ASSERT_TRUE(lines.Contains("https://site.example/p/" + std::to_string(i))) << i;
    ASSERT_FALSE(lines.Contains("https://site.example/p/" + std::to_string(i) + "x")) << i;
  }
  EXPECT_FALSE(lines.Contains("https://site.example/p/50000"));
}

TEST(LogIndex, AssignReplacesTheOldLines) {
  const std::string first = "http://a/1\r\n";
  const std::string second = "http://b/1\r\n";
  LogIndex lines;
  lines.Assign(first);
  lines.Assign(second);
  EXPECT_FALSE(lines.Contains("http://a/1"));
  EXPECT_TRUE(lines.Contains("http://b/1"));
}

}  // namespace
