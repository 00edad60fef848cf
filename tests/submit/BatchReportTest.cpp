// The summary line, the counting of outcomes into its groups, the rows never started,
// the `threads` setting's values, and IndexNow's part: which rows it takes up, its
// clause of the summary and the box of the hosts a key file kept back.
#include <gtest/gtest.h>

#include "harness/TestSupport.h"
#include "submit/BatchReport.h"
#include "submit/IndexNowReport.h"
#include "submit/ThreadCount.h"

namespace {

using testsupport::Gbk;

TEST(BatchSummary, LineNamesEveryCount) {
  BatchSummary s;
  s.pushed = 12;
  s.repeated = 3;
  s.invalid = 0;
  s.failed = 1;
  s.notSent = 100000;
  EXPECT_EQ(SummaryText(s),
            Gbk(u8"批量提交结束：提交成功 12 条，重复提交 3 条，校验不通过 0 条，失败 1 条，未提交 100000 条"));
}

TEST(BatchSummary, TheQuotaLeftEndsTheLineWhenItWasTold) {
  BatchSummary s;
  s.pushed = 2;
  s.notSent = 3;
  const Text counts = Gbk(u8"提交成功 2 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 3 条");
  EXPECT_EQ(SummaryText(s), Gbk(u8"批量提交结束：") + counts);
  s.remain = 0;
  EXPECT_EQ(SummaryText(s), Gbk(u8"批量提交结束：") + counts + Gbk(u8"，今日剩余额度 0 条"));
  s.remain = 123456789012LL;
  EXPECT_EQ(SummaryText(s), Gbk(u8"批量提交结束：") + counts + Gbk(u8"，今日剩余额度 123456789012 条"));
  BatchSummary check;
  check.valid = 4;
  check.invalid = 1;
  EXPECT_EQ(CheckSummaryText(check),
            Gbk(u8"校验结束：校验通过 4 条，重复提交 0 条，校验不通过 1 条，失败 0 条，未提交 0 条"));
}

struct EndingCase {
  const char* name;
  std::optional<long long> remain;
  std::optional<int> today;
  bool missed;
  std::u8string_view ending;
};

// Every summary, a check's too, ends with the quota left, then the ledger's count of
// the day, then the note of a row the ledger missed, each when it is there.
TEST(BatchSummary, TheDaysCountAndTheLedgersNoteEndEverySummary) {
  const EndingCase cases[] = {
      {"none", std::nullopt, std::nullopt, false, u8""},
      {"today", std::nullopt, 0, false, u8"，今日共提交成功 0 条"},
      {"quota then today", 97, 1234, false, u8"，今日剩余额度 97 条，今日共提交成功 1234 条"},
      {"today then the note", std::nullopt, 5, true, u8"，今日共提交成功 5 条（推送记录未能写入）"},
      {"all three", 0, 3, true, u8"，今日剩余额度 0 条，今日共提交成功 3 条（推送记录未能写入）"},
      {"the note without a count", std::nullopt, std::nullopt, true, u8"（推送记录未能写入）"},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    BatchSummary s;
    s.pushed = 1;
    s.valid = 2;
    s.remain = c.remain;
    s.acceptedToday = c.today;
    s.ledgerMissed = c.missed;
    EXPECT_EQ(SummaryText(s),
              Gbk(u8"批量提交结束：提交成功 1 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条") + Gbk(c.ending));
    EXPECT_EQ(CheckSummaryText(s),
              Gbk(u8"校验结束：校验通过 2 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条") + Gbk(c.ending));
    // After a refusal its line stays first as it is.
    s.refusal = Text("{\"error\":401}");
    EXPECT_EQ(SummaryText(s), Gbk(u8"接口拒绝了本站点或 token，已停止：{\"error\":401}\r\n"
                                  u8"批量提交结束：提交成功 1 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条") +
                                  Gbk(c.ending));
  }
}

// A refusal of the site or the token comes first, with the endpoint's answer, on a line
// of its own; the counts follow on the next.
TEST(BatchSummary, ARefusalOfTheSiteOrTokenLeadsTheText) {
  BatchSummary s;
  s.failed = 1;
  s.notSent = 999;
  s.end = BatchEnd::kRefused;
  s.refusal = Text("{\"error\":401,\"message\":\"token is not valid\"}");
  EXPECT_EQ(SummaryText(s), Gbk(u8"接口拒绝了本站点或 token，已停止：{\"error\":401,\"message\":\"token is not valid\"}\r\n"
                                u8"批量提交结束：提交成功 0 条，重复提交 0 条，校验不通过 0 条，失败 1 条，未提交 999 条"));
}

struct GroupCase {
  RowOutcome outcome;
  int BatchSummary::*group;
};

TEST(BatchSummary, EachOutcomeCountsInItsGroup) {
  const GroupCase cases[] = {
      {RowOutcome::kPushed, &BatchSummary::pushed},         {RowOutcome::kRepeated, &BatchSummary::repeated},
      {RowOutcome::kInvalid, &BatchSummary::invalid},       {RowOutcome::kValidatorFailed, &BatchSummary::failed},
      {RowOutcome::kPushRejected, &BatchSummary::failed},   {RowOutcome::kNotConvertible, &BatchSummary::failed},
      {RowOutcome::kQuotaUsedUp, &BatchSummary::notSent},   {RowOutcome::kNotSent, &BatchSummary::notSent},
      {RowOutcome::kValid, &BatchSummary::valid},           {RowOutcome::kHeldElsewhere, &BatchSummary::notSent},
  };
  for (const GroupCase& c : cases) {
    BatchSummary s;
    CountOutcome(s, c.outcome);
    EXPECT_EQ(s.*c.group, 1) << static_cast<int>(c.outcome);
    EXPECT_EQ(s.pushed + s.repeated + s.invalid + s.failed + s.notSent + s.valid, 1) << static_cast<int>(c.outcome);
    // Of the rows not sent, those another program kept are counted on their own too.
    EXPECT_EQ(s.heldElsewhere, c.outcome == RowOutcome::kHeldElsewhere ? 1 : 0) << static_cast<int>(c.outcome);
  }
}

TEST(BatchSummary, RowsNeverStartedSayWhy) {
  const RowReport stopped = UnstartedRow(4, RowOutcome::kNotSent);
  EXPECT_EQ(stopped.row, 4);
  EXPECT_EQ(stopped.returned, Gbk(u8"未提交"));
  EXPECT_FALSE(stopped.validation);
  EXPECT_TRUE(stopped.url.empty());
  EXPECT_EQ(UnstartedRow(5, RowOutcome::kQuotaUsedUp).returned, Gbk(u8"今日提交额度干净了"));
}

struct ThreadsCase {
  const char* value;
  int expected;
};

TEST(IndexNowReport, TakesUpThePassedRowsAndTheLoggedOnes) {
  struct Case {
    RowOutcome outcome;
    std::optional<std::u8string_view> validation;
    bool taken;
  };
  const Case cases[] = {
      {RowOutcome::kPushed, u8"校验通过", true},
      {RowOutcome::kRepeated, std::nullopt, true},
      {RowOutcome::kPushRejected, u8"校验通过", true},  // any push outcome after the pass
      {RowOutcome::kQuotaUsedUp, u8"校验通过", true},
      {RowOutcome::kNotSent, u8"校验通过", true},  // validated, then the stop
      {RowOutcome::kQuotaUsedUp, std::nullopt, false},
      {RowOutcome::kNotSent, std::nullopt, false},
      {RowOutcome::kInvalid, u8"[{\"code\":1}]", false},
      {RowOutcome::kValidatorFailed, u8"712 服务器未响应!", false},
      {RowOutcome::kNotConvertible, std::nullopt, false},
      {RowOutcome::kHeldElsewhere, std::nullopt, false},
      {RowOutcome::kValid, u8"校验通过", false},  // a check submits nothing
  };
  for (const Case& c : cases) {
    RowReport report;
    report.outcome = c.outcome;
    if (c.validation) report.validation = Gbk(*c.validation);
    EXPECT_EQ(TakenUpByIndexNow(report), c.taken) << static_cast<int>(c.outcome);
  }
}

TEST(IndexNowReport, TheBoxNamesEachHostKeptBackOnALine) {
  BatchSummary s;
  EXPECT_EQ(IndexNowKeyProblemsText(s), "");
  s.indexNowKeyProblems.push_back({"a.test", Gbk(u8"密钥文件无法获取（HTTP 404）：https://a.test/k.txt")});
  s.indexNowKeyProblems.push_back({"b.test:8080", Gbk(u8"密钥文件的内容不是该密钥：http://b.test:8080/k.txt")});
  EXPECT_EQ(IndexNowKeyProblemsText(s), Gbk(u8"IndexNow 未提交 a.test：密钥文件无法获取（HTTP 404）：https://a.test/k.txt\r\n"
                                            u8"IndexNow 未提交 b.test:8080：密钥文件的内容不是该密钥：http://b.test:8080/k.txt"));
}

TEST(IndexNowReport, ACheckSummaryHasNoIndexNowClauseUnlessItWasOn) {
  BatchSummary s;
  s.valid = 2;
  EXPECT_EQ(CheckSummaryText(s), Gbk(u8"校验结束：校验通过 2 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条"));
  s.pushed = 2;
  s.valid = 0;
  s.indexNowOn = true;
  s.ledgerMissed = true;
  EXPECT_EQ(SummaryText(s), Gbk(u8"批量提交结束：提交成功 2 条，重复提交 0 条，校验不通过 0 条，失败 0 条，未提交 0 条"
                                u8"（推送记录未能写入）；IndexNow 已提交 0 条"));
}

TEST(ThreadCount, SettingGivesOneToSixteenElseFour) {
  const ThreadsCase cases[] = {
      {"", 4},    {"1", 1},      {"8", 8},     {"16", 16},   {" 12 ", 12}, {"0", 4},  {"17", 4},   {"-3", 4},
      {"abc", 4}, {"8x", 4},     {"4.5", 4},   {"0016", 4},  {"99999999999", 4},       {"\t2", 2}, {"+8", 4},
  };
  for (const ThreadsCase& c : cases) EXPECT_EQ(ParseThreadCount(c.value), c.expected) << '"' << c.value << '"';
}

}  // namespace
