// The console program's row lines, summary, exit codes and progress line.
#include <gtest/gtest.h>

#include "app/cli/CliReport.h"
#include "harness/TestSupport.h"

namespace {

using testsupport::Gbk;

// Checks the text and the exit codes made from finished rows and batch counts, without running a
// batch. A row's outcome goes through StatusOf to a status, and RowLine joins that with the URL
// and the cells into four tab-separated fields. Batch summaries come from Counts, may be altered
// by Refused, IndexNowFailed or Held, and end in BatchExitCode. Expected Chinese text goes through
// Gbk because the lines are compared as GBK bytes.
struct RowCase {
  const char* name;
  RowOutcome outcome;
  Text validation;
  Text returned;
  Text line;  // for the URL http://a/1, without the IndexNow field
  // GoogleTest finds this friend by argument-dependent lookup and prints the case name in a
  // failure instead of the struct's raw bytes.
  friend void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }
};

class CliRowLines : public testing::TestWithParam<RowCase> {};

// RowLine gets the status but not the outcome. A failed validator and a rejected push both arrive
// as failed, so the choice between showing the validation cell and leaving it out has to come from
// the cells themselves.
TEST_P(CliRowLines, StatusFromTheOutcomeAndDetailFromTheCells) {
  const RowCase& c = GetParam();
  // Without an IndexNow text the fourth field is there, empty.
  EXPECT_EQ(RowLine(StatusOf(c.outcome), "http://a/1", c.validation, c.returned), c.line + "\t");
}

TEST(CliReport, TheFourthFieldIsTheRowsIndexNowText) {
  EXPECT_EQ(RowLine(RowStatus::kPushed, "http://a/1", Gbk(u8"校验通过"), Gbk(u8"提交成功"), Gbk(u8"已提交")),
            Gbk(u8"pushed\thttp://a/1\t提交成功\t已提交"));
  EXPECT_EQ(RowLine(RowStatus::kRepeated, "http://a/1", "", Gbk(u8"重复提交"), Gbk(u8"未提交（已提交过）")),
            Gbk(u8"repeated\thttp://a/1\t重复提交\t未提交（已提交过）"));
  // A network failure text over lines stays one field.
  EXPECT_EQ(RowLine(RowStatus::kPushed, "http://a/1", "", "x", "a\tb\r\nc"), "pushed\thttp://a/1\tx\ta b  c");
}

// Several outcomes share one status word: a used-up quota, a stop and a URL held by another
// program all print skipped. Invalid rows and failed validators show the returned cell, a space
// and the validation cell. The checked valid row shows its validation cell alone, and its returned
// text is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliRowLines,
    testing::Values(
        RowCase{"Pushed", RowOutcome::kPushed, Gbk(u8"校验通过"), Gbk(u8"提交成功"),
                Gbk(u8"pushed\thttp://a/1\t提交成功")},
        RowCase{"Repeated", RowOutcome::kRepeated, "", Gbk(u8"重复提交"), Gbk(u8"repeated\thttp://a/1\t重复提交")},
        RowCase{"InvalidShowsTheErrors", RowOutcome::kInvalid, "[{\"message\":\"x\"}]", Gbk(u8"校验不通过"),
                Gbk(u8"invalid\thttp://a/1\t校验不通过 [{\"message\":\"x\"}]")},
        RowCase{"ValidatorFailedShowsWhy", RowOutcome::kValidatorFailed, Gbk(u8"712 超时"), Gbk(u8"校验失败"),
                Gbk(u8"failed\thttp://a/1\t校验失败 712 超时")},
        RowCase{"PushAnswerAsItCame", RowOutcome::kPushRejected, Gbk(u8"校验通过"), "{\"error\":401}",
                "failed\thttp://a/1\t{\"error\":401}"},
        RowCase{"NotConvertible", RowOutcome::kNotConvertible, "", Gbk(u8"URL编码转换失败"),
                Gbk(u8"failed\thttp://a/1\tURL编码转换失败")},
        RowCase{"QuotaAnswer", RowOutcome::kQuotaUsedUp, Gbk(u8"校验通过"), Gbk(u8"今日提交额度干净了"),
                Gbk(u8"skipped\thttp://a/1\t今日提交额度干净了")},
        RowCase{"KeptBackByTheStop", RowOutcome::kNotSent, "", Gbk(u8"未提交"), Gbk(u8"skipped\thttp://a/1\t未提交")},
        RowCase{"KeptByAnotherProgram", RowOutcome::kHeldElsewhere, "", Gbk(u8"另一个程序正在提交此网址"),
                Gbk(u8"skipped\thttp://a/1\t另一个程序正在提交此网址")},
        RowCase{"CheckedValid", RowOutcome::kValid, Gbk(u8"校验通过"), Gbk(u8"校验通过，未推送"),
                Gbk(u8"valid\thttp://a/1\t校验通过")},
        RowCase{"BreaksAndTabsBecomeSpaces", RowOutcome::kPushRejected, "", "a\tb\r\nc", "failed\thttp://a/1\ta b  c"}));

TEST(CliReport, AUrlsUserAndPasswordAreNotPrinted) {
  // The address occurs twice, as the URL field and inside the returned JSON. In both places the
  // part between // and @ becomes three asterisks, and the scheme, host and path stay readable.
  EXPECT_EQ(RowLine(RowStatus::kFailed, "https://admin:secret@a/1", "", "{\"url\":\"https://admin:secret@a/1\"}"),
            "failed\thttps://***@a/1\t{\"url\":\"https://***@a/1\"}\t");
}

TEST(CliReport, UrlWithATabStaysOneField) {
  // The three control characters become three spaces, one before b and two after it, so splitting
  // the line at tabs still gives four fields.
  EXPECT_EQ(RowLine(RowStatus::kPushed, "http://a/\tb\r\n", "", "x"), "pushed\thttp://a/ b  \tx\t");
}

TEST(CliReport, SummaryHasTheWindowsWordsAndEveryCount) {
  // One summary gains fields step by step, so each expectation depends on the assignments above it
  // and their order matters.
  BatchSummary s;
  s.pushed = 3;
  s.repeated = 1;
  s.invalid = 1;
  s.failed = 2;
  s.notSent = 1;
  // With no remaining quota set, the line ends after the five counts and has no clause for today.
  EXPECT_EQ(SummaryLine(s, false),
            Gbk(u8"批量提交结束：提交成功 3 条，重复提交 1 条，校验不通过 1 条，失败 2 条，未提交 1 条"));
  s.remain = 4996;
  EXPECT_EQ(SummaryLine(s, false),
            Gbk(u8"批量提交结束：提交成功 3 条，重复提交 1 条，校验不通过 1 条，失败 2 条，未提交 1 条，今日剩余额度 4996 条"));
  // With IndexNow on, its count comes last, with its failures when there are some.
  s.indexNowOn = true;
  s.indexNowSubmitted = 3;
  EXPECT_EQ(SummaryLine(s, false), Gbk(u8"批量提交结束：提交成功 3 条，重复提交 1 条，校验不通过 1 条，失败 2 条，未提交 1 条，"
                                       u8"今日剩余额度 4996 条；IndexNow 已提交 3 条"));
  s.indexNowFailed = 2;
  // With the quota unset again, the clause on today's accepted total takes its place, still ahead
  // of the IndexNow part.
  s.remain.reset();
  s.acceptedToday = 9;
  EXPECT_EQ(SummaryLine(s, false), Gbk(u8"批量提交结束：提交成功 3 条，重复提交 1 条，校验不通过 1 条，失败 2 条，未提交 1 条，"
                                       u8"今日共提交成功 9 条；IndexNow 已提交 3 条，失败 2 条"));
  BatchSummary checked;
  checked.valid = 4;
  checked.invalid = 1;
  // The true argument picks the wording for a check without a push: the first count is valid
  // instead of pushed, and the other four are printed even when they are 0.
  EXPECT_EQ(SummaryLine(checked, true),
            Gbk(u8"校验结束：校验通过 4 条，重复提交 0 条，校验不通过 1 条，失败 0 条，未提交 0 条"));
}

struct ExitCase {
  const char* name;
  BatchSummary summary;
  // True gives the quota exit code even when the batch ended as stopped; a refusal still goes
  // before it.
  bool quotaAnswered;
  // True turns a batch without a failed row into kExitSomeFailed, as when one sitemap of an index
  // could not be read.
  bool partial;
  ExitCode code;
  friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

// Derives total from the six counts so that the two agree: 2 pushed, 1 invalid, 1 failed and 5 not
// sent give 9. The counts are all plain ints, so swapped arguments would compile without a
// warning; keep to the order pushed, repeated, invalid, failed, notSent, valid.
BatchSummary Counts(int pushed, int repeated, int invalid, int failed, int notSent, int valid = 0,
                    BatchEnd end = BatchEnd::kCompleted) {
  BatchSummary s;
  s.pushed = pushed;
  s.repeated = repeated;
  s.invalid = invalid;
  s.failed = failed;
  s.notSent = notSent;
  s.valid = valid;
  s.total = pushed + repeated + invalid + failed + notSent + valid;
  s.end = end;
  return s;
}

// The same counts, ended by the endpoint's refusal of the site or the token.
BatchSummary Refused(BatchSummary s) {
  // Only the refusal text is set here. The end stays as the caller gave it, which lets one case
  // pair a refusal with BatchEnd::kQuota to see which of the two wins.
  s.refusal = Text("{\"error\":401,\"message\":\"token is not valid\"}");
  return s;
}

// The same counts with an IndexNow submission that failed.
BatchSummary IndexNowFailed(BatchSummary s) {
  s.indexNowOn = true;
  s.indexNowFailed = 1;
  return s;
}

// The same counts with one of the rows not sent kept by another program.
BatchSummary Held(BatchSummary s) {
  // The held row is already among notSent, so total is not raised: 2 pushed and 1 not sent stay 3
  // rows.
  s.heldElsewhere = 1;
  return s;
}

class CliExitCodes : public testing::TestWithParam<ExitCase> {};

// The cases fix an order of precedence: a refusal beats a used-up quota, which beats failures,
// which beat all done. Rows left unsent by a stop are no failure, so 2 pushed and 5 not sent give
// kExitAllDone, yet a single row held by another program gives kExitSomeFailed.
TEST_P(CliExitCodes, FollowTheWorstOutcome) {
  const ExitCase& c = GetParam();
  EXPECT_EQ(BatchExitCode(c.summary, c.quotaAnswered, c.partial), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliExitCodes,
    testing::Values(ExitCase{"Empty", Counts(0, 0, 0, 0, 0), false, false, kExitAllDone},
                    ExitCase{"PushedAndRepeated", Counts(3, 2, 0, 0, 0), false, false, kExitAllDone},
                    ExitCase{"CheckedValid", Counts(0, 1, 0, 0, 0, 5), false, false, kExitAllDone},
                    ExitCase{"OneInvalid", Counts(3, 0, 1, 0, 0), false, false, kExitSomeFailed},
                    ExitCase{"OneFailed", Counts(0, 0, 0, 1, 0), false, false, kExitSomeFailed},
                    ExitCase{"StoppedWithoutFailures", Counts(2, 0, 0, 0, 5, 0, BatchEnd::kStopped), false, false,
                             kExitAllDone},
                    ExitCase{"StoppedWithAFailure", Counts(2, 0, 0, 1, 5, 0, BatchEnd::kStopped), false, false,
                             kExitSomeFailed},
                    ExitCase{"QuotaOverFailures", Counts(2, 0, 1, 1, 5, 0, BatchEnd::kQuota), false, false,
                             kExitQuotaUsedUp},
                    ExitCase{"QuotaAnsweredAfterAStop", Counts(2, 0, 0, 0, 5, 0, BatchEnd::kStopped), true, false,
                             kExitQuotaUsedUp},
                    ExitCase{"ASitemapOfTheIndexUnread", Counts(1, 0, 0, 0, 0), false, true, kExitSomeFailed},
                    ExitCase{"AUrlAnotherProgramKept", Held(Counts(2, 0, 0, 0, 1)), false, false, kExitSomeFailed},
                    ExitCase{"AnIndexNowSubmissionFailed", IndexNowFailed(Counts(2, 0, 0, 0, 0)), false, false,
                             kExitSomeFailed},
                    ExitCase{"QuotaOverIndexNow", IndexNowFailed(Counts(2, 0, 0, 0, 1, 0, BatchEnd::kQuota)), false,
                             false, kExitQuotaUsedUp},
                    ExitCase{"QuotaOverAUrlKept", Held(Counts(2, 0, 0, 0, 1, 0, BatchEnd::kQuota)), false, false,
                             kExitQuotaUsedUp},
                    // A token or a site the endpoint refuses is a setting to mend.
                    ExitCase{"SiteOrTokenRefused", Refused(Counts(0, 0, 0, 1, 9, 0, BatchEnd::kRefused)), false,
                             false, kExitBadArguments},
                    ExitCase{"RefusalOverTheQuota", Refused(Counts(1, 0, 0, 1, 2, 0, BatchEnd::kQuota)), true, false,
                             kExitBadArguments}));

TEST(CliReport, ProgressTextGivesRateAndTimeLeft) {
  // Nothing is done and no time has passed, so there is no rate to divide by, and dashes stand for
  // both the rate and the time left.
  EXPECT_EQ(ProgressText(0, 100, 0), Gbk(u8"0/100  -- 条/秒  剩余 --:--"));
  // 25 rows in 10000 ms are 2.5 a second, and the 75 left take 30 seconds at that rate.
  EXPECT_EQ(ProgressText(25, 100, 10000), Gbk(u8"25/100  2.5 条/秒  剩余 0:30"));
  // The 10000 rows left at 1.0 a second take 10000 seconds, which is 2 h 46 min 40 s. The hours
  // appear here but not in the shorter times.
  EXPECT_EQ(ProgressText(1, 10001, 1000), Gbk(u8"1/10001  1.0 条/秒  剩余 2:46:40"));
  EXPECT_EQ(ProgressText(100, 100, 4000), Gbk(u8"100/100  25.0 条/秒  剩余 0:00"));
}

}  // namespace
