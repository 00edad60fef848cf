// The two copy rules of the list's menu with IndexNow's column: "复制 IndexNow 未提交的网址"
// takes the rows whose IndexNow cell tells a failure and the rows IndexNow would have
// taken that have none; "复制未成功的网址" stays the push's own, whatever IndexNow says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RetryRule.h"
#include "ui/UnsuccessfulUrls.h"

namespace {

struct CopyCase {
  const char* name;
  ResultRow row;
  bool leftForIndexNow;
  bool leftForPush;
};

class CopyRuleTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyRuleTest, PicksTheRowsEachListNeeds) {
  const CopyCase& c = GetParam();
  EXPECT_EQ(RowLeftForIndexNow(c.row), c.leftForIndexNow);
  const std::vector<ResultRow> rows = {c.row};
  EXPECT_EQ(!UnsuccessfulUrlText(rows, &RowNeedsNoRetry).empty(), c.leftForPush);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyRuleTest,
    testing::Values(
        CopyCase{"Submitted", {"http://a/1", "校验通过", "提交成功", "已提交"}, false, false},
        CopyCase{"Received", {"http://a/1", "校验通过", "提交成功", "已接收（待验证密钥）"}, false, false},
        CopyCase{"SubmittedBefore", {"http://a/1", "", "重复提交", "未提交（已提交过）"}, false, false},
        CopyCase{"FailedAfterAPush", {"http://a/1", "校验通过", "提交成功", "密钥文件不符"}, true, false},
        CopyCase{"FailedAfterAnUnloggedPush",
                 {"http://a/1", "校验通过", "提交成功，但未写入success.txt", "HTTP 403 密钥无效"}, true, false},
        CopyCase{"PushedWithoutIndexNowCell", {"http://a/1", "校验通过", "提交成功", ""}, true, false},
        CopyCase{"RepeatedWithoutIndexNowCell", {"http://a/1", "", "重复提交", ""}, true, false},
        CopyCase{"ValidatedButQuotaGone", {"http://a/1", "校验通过", "今日提交额度干净了", ""}, true, true},
        CopyCase{"Invalid", {"http://a/1", "[{\"message\":\"x\"}]", "校验不通过", ""}, false, true},
        CopyCase{"NeverStarted", {"http://a/1", "", "未提交", ""}, false, true},
        CopyCase{"Untouched", {"http://a/1", "", "", ""}, false, true}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(IndexNowCopy, UrlsInListOrderEachEndedByCrLf) {
  const std::vector<ResultRow> rows = {
      {"http://a/1", "校验通过", "提交成功", "已提交"},
      {"http://a/2", "校验通过", "提交成功", "HTTP 422"},
      {"", "校验通过", "提交成功", "HTTP 422"},  // no URL: nothing to copy
      {"http://a/3", "校验不通过", "校验不通过", ""},
      {"http://a/4", "校验通过", "提交成功", ""},
  };
  EXPECT_EQ(UrlTextOf(rows, &RowLeftForIndexNow), "http://a/2\r\nhttp://a/4\r\n");
  EXPECT_EQ(UrlTextOf(rows, nullptr), "");
}

}  // namespace
