// The console program's row lines, summary, exit codes and progress line.
#include <gtest/gtest.h>

#include "app/cli/CliReport.h"
#include "harness/TestSupport.h"

namespace {

using testsupport::Gbk;

struct RowCase {
  const char* name;
  Text validation;
  Text returned;
  bool checkOnly;
  RowStatus status;
  Text line;  // for the URL http://a/1
  friend void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }
};

class CliRowLines : public testing::TestWithParam<RowCase> {};

TEST_P(CliRowLines, StatusAndDetailComeFromTheCells) {
  const RowCase& c = GetParam();
  const RowStatus status = ClassifyRow(c.validation, c.returned, c.checkOnly);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(RowLine(status, "http://a/1", c.validation, c.returned), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliRowLines,
    testing::Values(
        RowCase{"Pushed", Gbk(u8"校验通过"), Gbk(u8"提交成功"), false, RowStatus::kPushed,
                Gbk(u8"pushed\thttp://a/1\t提交成功")},
        RowCase{"Repeated", "", Gbk(u8"重复提交"), false, RowStatus::kRepeated, Gbk(u8"repeated\thttp://a/1\t重复提交")},
        RowCase{"InvalidShowsTheErrors", "[{\"message\":\"x\"}]", Gbk(u8"校验不通过"), false, RowStatus::kInvalid,
                Gbk(u8"invalid\thttp://a/1\t校验不通过 [{\"message\":\"x\"}]")},
        RowCase{"ValidatorFailedShowsWhy", Gbk(u8"712 超时"), Gbk(u8"校验失败"), false, RowStatus::kFailed,
                Gbk(u8"failed\thttp://a/1\t校验失败 712 超时")},
        RowCase{"PushAnswerAsItCame", Gbk(u8"校验通过"), "{\"error\":401}", false, RowStatus::kFailed,
                Gbk(u8"failed\thttp://a/1\t{\"error\":401}")},
        RowCase{"PushFailedWithNoText", Gbk(u8"校验通过"), "", false, RowStatus::kFailed, "failed\thttp://a/1\t"},
        RowCase{"NotConvertible", "", Gbk(u8"URL编码转换失败"), false, RowStatus::kFailed,
                Gbk(u8"failed\thttp://a/1\tURL编码转换失败")},
        RowCase{"QuotaAnswer", Gbk(u8"校验通过"), Gbk(u8"今日提交额度干净了"), false, RowStatus::kSkipped,
                Gbk(u8"skipped\thttp://a/1\t今日提交额度干净了")},
        RowCase{"KeptBackByTheQuota", "", Gbk(u8"今日提交额度干净了"), false, RowStatus::kSkipped,
                Gbk(u8"skipped\thttp://a/1\t今日提交额度干净了")},
        RowCase{"KeptBackByTheStop", "", Gbk(u8"未提交"), false, RowStatus::kSkipped,
                Gbk(u8"skipped\thttp://a/1\t未提交")},
        RowCase{"CheckedValid", Gbk(u8"校验通过"), "", true, RowStatus::kValid, Gbk(u8"valid\thttp://a/1\t校验通过")},
        RowCase{"CheckedInvalid", "[1]", Gbk(u8"校验不通过"), true, RowStatus::kInvalid,
                Gbk(u8"invalid\thttp://a/1\t校验不通过 [1]")},
        RowCase{"BreaksAndTabsBecomeSpaces", "", "a\tb\r\nc", false, RowStatus::kFailed,
                "failed\thttp://a/1\ta b  c"}));

TEST(CliReport, SummaryHasTheWindowsWordsAndEveryCount) {
  StatusCounts counts;
  for (int i = 0; i < 3; ++i) counts.Add(RowStatus::kPushed);
  counts.Add(RowStatus::kRepeated);
  counts.Add(RowStatus::kInvalid);
  counts.Add(RowStatus::kFailed);
  counts.Add(RowStatus::kFailed);
  counts.Add(RowStatus::kSkipped);
  EXPECT_EQ(counts.Total(), 8);
  EXPECT_EQ(SummaryLine(counts, false),
            Gbk(u8"批量提交结束：提交成功 3 条，重复提交 1 条，校验不通过 1 条，失败 2 条，未提交 1 条"));
  StatusCounts checked;
  checked.Add(RowStatus::kValid);
  EXPECT_EQ(SummaryLine(checked, true),
            Gbk(u8"校验结束：校验通过 1 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条"));
}

struct ExitCase {
  const char* name;
  std::vector<RowStatus> rows;
  bool quota;
  bool partial;
  ExitCode code;
  friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

class CliExitCodes : public testing::TestWithParam<ExitCase> {};

TEST_P(CliExitCodes, FollowTheWorstOutcome) {
  StatusCounts counts;
  for (const RowStatus s : GetParam().rows) counts.Add(s);
  EXPECT_EQ(BatchExitCode(counts, GetParam().quota, GetParam().partial), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliExitCodes,
    testing::Values(ExitCase{"Empty", {}, false, false, kExitAllDone},
                    ExitCase{"PushedAndRepeated", {RowStatus::kPushed, RowStatus::kRepeated}, false, false, kExitAllDone},
                    ExitCase{"CheckedValid", {RowStatus::kValid}, false, false, kExitAllDone},
                    ExitCase{"OneInvalid", {RowStatus::kPushed, RowStatus::kInvalid}, false, false, kExitSomeFailed},
                    ExitCase{"OneFailed", {RowStatus::kFailed}, false, false, kExitSomeFailed},
                    ExitCase{"StoppedWithoutFailures", {RowStatus::kPushed, RowStatus::kSkipped}, false, false,
                             kExitAllDone},
                    ExitCase{"StoppedWithAFailure", {RowStatus::kFailed, RowStatus::kSkipped}, false, false,
                             kExitSomeFailed},
                    ExitCase{"QuotaOverFailures", {RowStatus::kFailed, RowStatus::kSkipped}, true, false,
                             kExitQuotaUsedUp},
                    ExitCase{"ASitemapOfTheIndexUnread", {RowStatus::kPushed}, false, true, kExitSomeFailed}));

TEST(CliReport, ProgressLineGivesRateAndTimeLeft) {
  EXPECT_EQ(ProgressLine(0, 100, 0), Gbk(u8"0/100  -- 条/秒  剩余 --:--"));
  EXPECT_EQ(ProgressLine(25, 100, 10000), Gbk(u8"25/100  2.5 条/秒  剩余 0:30"));
  EXPECT_EQ(ProgressLine(1, 10001, 1000), Gbk(u8"1/10001  1.0 条/秒  剩余 2:46:40"));
  EXPECT_EQ(ProgressLine(100, 100, 4000), Gbk(u8"100/100  25.0 条/秒  剩余 0:00"));
}

}  // namespace
