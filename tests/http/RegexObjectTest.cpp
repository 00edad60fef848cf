// RegexObject over the platform's VBScript.RegExp service.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "harness/TestSupport.h"
#include "http/RegexObject_win.h"

namespace {

using http::RegexObject;

TEST(RegexObject, IgnoresCaseByDefault) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("ab", "xAbyab"));
  EXPECT_EQ(re.MatchCount(), 2);
  EXPECT_EQ(re.MatchText(1), "Ab");
  EXPECT_EQ(re.MatchText(2), "ab");
  std::int32_t position = 0;
  EXPECT_EQ(re.MatchText(2, &position), "ab");
  EXPECT_EQ(position, 4);
  EXPECT_EQ(re.MatchText(1, &position), "Ab");
  EXPECT_EQ(position, 1);
}

TEST(RegexObject, CaseSensitiveFindsOne) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("ab", "xAbyab", true));
  EXPECT_EQ(re.MatchCount(), 1);
  EXPECT_EQ(re.MatchText(1), "ab");
}

TEST(RegexObject, InvalidPatternGivesEmptyResults) {
  RegexObject re;
  EXPECT_FALSE(re.Execute("(ab", "ab"));
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.MatchText(1), "");
  EXPECT_EQ(re.SubMatchCount(), 0);
}

TEST(RegexObject, NoMatchIsStillACollection) {
  RegexObject re;
  EXPECT_TRUE(re.Execute("zz", "abc"));
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.MatchText(0), "");
  EXPECT_EQ(re.MatchText(1), "");
}

TEST(RegexObject, IndexesOutsideTheCollectionAreEmpty) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("a", "aa"));
  EXPECT_EQ(re.MatchText(0), "");
  EXPECT_EQ(re.MatchText(3), "");
  EXPECT_EQ(re.SubMatchText(1, 1), "");
}

TEST(RegexObject, GroupsThatTookNoPartAreEmpty) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("(a)|(b)", "b"));
  EXPECT_EQ(re.SubMatchText(1, 1), "");
  EXPECT_EQ(re.SubMatchText(1, 2), "b");
  EXPECT_EQ(re.SubMatchCount(), 2);
}

TEST(RegexObject, ExpandsTheQuoteToken) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("#引号x", "a\"x", false, true, true, true));
  EXPECT_EQ(re.MatchCount(), 1);
  EXPECT_EQ(re.MatchText(1), "\"x");
  EXPECT_EQ(re.GetPattern(), "\"x");
  ASSERT_TRUE(re.Execute("#引号x", "a\"x"));
  EXPECT_EQ(re.MatchCount(), 0);  // unexpanded, the token is matched literally
  EXPECT_EQ(re.GetPattern(), "#引号x");
}

TEST(RegexObject, PatternIsEmptyBeforeExecute) {
  RegexObject re;
  EXPECT_EQ(re.GetPattern(), "");
  EXPECT_EQ(re.MatchCount(), 0);
}

TEST(RegexObject, MultilineAnchorsAtLineStarts) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("^b", "a\r\nb"));
  EXPECT_EQ(re.MatchCount(), 1);
  ASSERT_TRUE(re.Execute("^b", "a\r\nb", false, false));
  EXPECT_EQ(re.MatchCount(), 0);
}

TEST(RegexObject, GlobalOffFindsTheFirstOnly) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("a", "aaa", false, true, false));
  EXPECT_EQ(re.MatchCount(), 1);
}

// FirstIndex counts UTF-16 units, positions count bytes: the search from FirstIndex
// starts at or before the match and finds it unless its text occurs earlier on the way.
TEST(RegexObject, PositionsCountBytesOfGbkText) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("cd", testsupport::Gbk(u8"中文ab中cd")));
  std::int32_t position = 0;
  EXPECT_EQ(re.MatchText(1, &position), "cd");
  EXPECT_EQ(position, 8);  // 中文ab中 is 8 bytes but 5 units

  ASSERT_TRUE(re.Execute("ab", testsupport::Gbk(u8"中文ab中ab")));
  EXPECT_EQ(re.MatchText(2, &position), "ab");
  EXPECT_EQ(position, 4);  // the search from byte 5 meets the first ab

  ASSERT_TRUE(re.Execute("x(y)", "..xy..xy"));
  EXPECT_EQ(re.SubMatchText(2, 1, &position), "y");
  EXPECT_EQ(position, 7);

  ASSERT_TRUE(re.Execute("x", "abc"));
  EXPECT_EQ(re.MatchText(1, &position), "");
}

TEST(RegexObject, ReplaceUsesTheServiceRules) {
  RegexObject re;
  ASSERT_TRUE(re.Execute("(\\d+)", "a1b22"));
  EXPECT_EQ(re.Replace("<$1>"), "a<1>b<22>");
  ASSERT_TRUE(re.Execute("\\d", "a1b2", false, true, false));
  EXPECT_EQ(re.Replace("#"), "a#b2");
}

TEST(RegexObject, CopySharesTheMatchesAndLeavesComBalanced) {
  auto re = std::make_unique<RegexObject>();
  ASSERT_TRUE(re->Execute("b+", "abbc"));
  auto copy = re->Copy();
  re.reset();
  EXPECT_EQ(copy->MatchCount(), 1);
  EXPECT_EQ(copy->MatchText(1), "bb");
  copy->Noop();
}

// Construction and destruction pair one COM initialisation on the thread: afterwards
// the thread is back to its former state, so a new CoInitialize returns S_OK.
TEST(RegexObject, PairsComInitialisationOnItsThread) {
  HRESULT inside = E_FAIL, afterwards = E_FAIL;
  std::thread([&] {
    {
      RegexObject re;
      auto copy = re.Copy();  // a copy adds no pair
      copy.reset();
      inside = ::CoInitialize(nullptr);  // already initialised: S_FALSE
      if (SUCCEEDED(inside)) ::CoUninitialize();
    }
    afterwards = ::CoInitialize(nullptr);
    if (SUCCEEDED(afterwards)) ::CoUninitialize();
  }).join();
  EXPECT_EQ(inside, S_FALSE);
  EXPECT_EQ(afterwards, S_OK);
}

}  // namespace
