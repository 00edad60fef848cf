// Each IndexNow answer's outcome and words, and the waits before a 429 is tried again.
#include <gtest/gtest.h>

#include "submit/IndexNowAnswer.h"

namespace {

// Two table-driven checks that share no state. A parameterised suite feeds a status code and its
// status line to IndexNowVerdictOf and compares both the outcome and the exact text shown for the
// row. A plain loop feeds a Retry-After value and a retry number to IndexNowRetryWait and compares
// the wait.
struct AnswerCase {
  int status;
  const char* statusText;
  IndexNowOutcome outcome;
  std::string text;
  // GoogleTest finds this through argument-dependent lookup, so a failing case is named by its
  // status instead of a dump of its bytes.
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.status; }
};

class IndexNowAnswerMeaning : public testing::TestWithParam<AnswerCase> {};

TEST_P(IndexNowAnswerMeaning, GivesTheRowsOutcomeAndText) {
  const IndexNowVerdict verdict = IndexNowVerdictOf(GetParam().status, GetParam().statusText);
  EXPECT_EQ(verdict.outcome, GetParam().outcome);
  EXPECT_EQ(verdict.text, GetParam().text);
}

// Success goes by the exact code, not the 2xx range: 204 fails like 500, and both carry the status
// line as it came. Status 0 has no HTTP code, so its text says not submitted rather than refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexNowAnswerMeaning,
    testing::Values(AnswerCase{200, "200 OK", IndexNowOutcome::kSubmitted, "已提交"},
                    AnswerCase{202, "202 Accepted", IndexNowOutcome::kReceived, "已接收（待验证密钥）"},
                    AnswerCase{400, "400 Bad Request", IndexNowOutcome::kFailed, "IndexNow 拒绝：请求格式错误 (400)"},
                    AnswerCase{403, "403 Forbidden", IndexNowOutcome::kFailed, "IndexNow 拒绝：密钥无效 (403)"},
                    AnswerCase{422, "422 Unprocessable Entity", IndexNowOutcome::kFailed,
                               "IndexNow 拒绝：网址不属于该主机或密钥与协议不符 (422)"},
                    AnswerCase{429, "429 Too Many Requests", IndexNowOutcome::kFailed, "IndexNow 拒绝：请求过多 (429)"},
                    AnswerCase{500, "500 Internal Server Error", IndexNowOutcome::kFailed,
                               "IndexNow 拒绝：500 Internal Server Error"},
                    AnswerCase{204, "204 No Content", IndexNowOutcome::kFailed, "IndexNow 拒绝：204 No Content"},
                    AnswerCase{0, "712 服务器未响应!", IndexNowOutcome::kFailed, "IndexNow 未提交：712 服务器未响应!"}));

TEST(IndexNowRetryWait, TakesRetryAfterInSecondsElseDoubles) {
  using std::chrono::seconds;
  struct Case {
    const char* retryAfter;
    int retry;
    // An empty optional differs from zero seconds, which is a valid wait.
    std::optional<seconds> wait;
  };
  // Without a usable number the wait is 2 to the power of the retry, so retry 3 gives 8 seconds.
  // Exactly 60 is still accepted; 61 yields no wait, neither capped to 60 nor replaced by
  // doubling.
  const Case cases[] = {
      {"", 1, seconds(2)},        {"", 2, seconds(4)},     {"", 3, seconds(8)},
      {"5", 1, seconds(5)},       {" 7 ", 3, seconds(7)},  {"0", 2, seconds(0)},
      {"60", 1, seconds(60)},     {"61", 1, std::nullopt}, {"999999999999", 1, std::nullopt},
      {"1.5", 1, seconds(2)},     {"-3", 2, seconds(4)},
      // An HTTP date is no number of seconds: the doubling waits stand instead.
      {"Wed, 21 Oct 2026 07:28:00 GMT", 3, seconds(8)},
  };
  for (const Case& c : cases) {
    // Names the failing row, since EXPECT_EQ lets the loop go on.
    SCOPED_TRACE(std::string(c.retryAfter) + " retry " + std::to_string(c.retry));
    EXPECT_EQ(IndexNowRetryWait(c.retryAfter, c.retry), c.wait);
  }
}

}  // namespace
