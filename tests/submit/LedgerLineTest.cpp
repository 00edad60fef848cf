// The push ledger's line through a table: every outcome a row that reached the validator
// can have, a check, the quota left told and not, a URL with a comma, a quote and
// Chinese, an answer that would start a formula or runs over lines, and an endpoint
// whose token and user name never reach the file. And which rows get no line at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/TestSupport.h"
#include "submit/LedgerLine.h"
#include "submit/LedgerReader.h"

namespace {

using testsupport::Gbk;

std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

const AppendUtf8Function kToUtf8 = [](std::string& out, std::string_view text) { out.append(testsupport::Utf8(text)); };

constexpr std::string_view kToken = "SeCrEtToKeN";
const std::string kEndpoint = "http://data.zz.baidu.com/urls?site=https://www.example.com&token=SeCrEtToKeN";
const LocalStamp kAt{{2027, 1, 2}, 22, 10, 5, 480};

RowReport Row(RowOutcome outcome, std::u8string_view url, std::optional<std::u8string_view> validation,
              std::u8string_view returned, std::optional<long long> remain = std::nullopt) {
  RowReport report;
  report.outcome = outcome;
  report.url = Gbk(url);
  if (validation) report.validation = Gbk(*validation);
  report.returned = Gbk(returned);
  report.remain = remain;
  return report;
}

struct LineCase {
  const char* name;
  RowReport report;
  std::string endpoint;
  bool checkOnly;
  LedgerProgram program;
  std::string line;  // UTF-8, without its engine cell ("MIP") and its CR LF
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kTime = "2027-01-02T22:10:05+08:00,";
const std::string kSite = "data.zz.baidu.com?site=https://www.example.com";

std::vector<LineCase> LineCases() {
  return {
      {"PushedWithTheQuotaLeft",
       Row(RowOutcome::kPushed, u8"https://www.example.com/a.html", u8"校验通过", u8"提交成功", 99), kEndpoint, false,
       LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/a.html,校验通过,提交成功,") + kSite + U8(u8",99,窗口")},
      {"PushedNotLoggedWithoutTheQuotaLeft",
       Row(RowOutcome::kPushed, u8"https://www.example.com/b.html", u8"校验通过", u8"提交成功，但未写入success.txt"),
       kEndpoint, false, LedgerProgram::kConsole,
       kTime + U8(u8"https://www.example.com/b.html,校验通过,提交成功，但未写入success.txt,") + kSite +
           ",,quenlo-cli"},
      {"InvalidKeepsNoErrorList",
       Row(RowOutcome::kInvalid, u8"https://www.example.com/c.html", u8"[{\"message\":\"标签 'html' 缺少属性\"}]",
           u8"校验不通过"),
       kEndpoint, false, LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/c.html,校验不通过,校验不通过,") + kSite + U8(u8",,窗口")},
      {"ValidatorFailed",
       Row(RowOutcome::kValidatorFailed, u8"https://www.example.com/d.html", u8"712 服务器未响应!", u8"校验失败"),
       kEndpoint, false, LedgerProgram::kConsole,
       kTime + U8(u8"https://www.example.com/d.html,校验失败,校验失败,") + kSite + ",,quenlo-cli"},
      {"PushFailedWithoutAnAnswer",
       Row(RowOutcome::kPushRejected, u8"https://www.example.com/e.html", u8"校验通过", u8"712 服务器未响应!"),
       kEndpoint, false, LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/e.html,校验通过,712 服务器未响应!,") + kSite + U8(u8",,窗口")},
      {"TheEndpointsAnswerQuoted",
       Row(RowOutcome::kPushRejected, u8"https://www.example.com/f.html", u8"校验通过",
           u8"{\"success\":0,\"message\":\"a,b\"}"),
       kEndpoint, false, LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/f.html,校验通过,\"{\"\"success\"\":0,\"\"message\"\":\"\"a,b\"\"}\",") +
           kSite + U8(u8",,窗口")},
      {"QuotaAfterTheValidation",
       Row(RowOutcome::kQuotaUsedUp, u8"https://www.example.com/g.html", u8"校验通过", u8"今日提交额度干净了"),
       kEndpoint, false, LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/g.html,校验通过,今日提交额度干净了,") + kSite + U8(u8",,窗口")},
      {"CheckOnlyHasNoSite",
       Row(RowOutcome::kValid, u8"https://www.example.com/h.html", u8"校验通过", u8"校验通过，未推送"), kEndpoint,
       true, LedgerProgram::kConsole,
       kTime + U8(u8"https://www.example.com/h.html,校验通过,校验通过，未推送,,,quenlo-cli")},
      {"UrlWithACommaAQuoteAndChinese",
       Row(RowOutcome::kPushed, u8"https://www.example.com/新闻,\"一\".html", u8"校验通过", u8"提交成功", 0),
       kEndpoint, false, LedgerProgram::kWindow,
       kTime + U8(u8"\"https://www.example.com/新闻,\"\"一\"\".html\",校验通过,提交成功,") + kSite + U8(u8",0,窗口")},
      {"AnAnswerThatWouldStartAFormulaIsInert",
       Row(RowOutcome::kPushRejected, u8"https://www.example.com/i.html", u8"校验通过", u8"=cmd|' /C calc'!A0"),
       kEndpoint, false, LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/i.html,校验通过,'=cmd|' /C calc'!A0,") + kSite + U8(u8",,窗口")},
      {"AnAnswerOverSeveralLinesIsOneLine",
       Row(RowOutcome::kPushRejected, u8"https://www.example.com/j.html", u8"校验通过",
           u8"<html>\r\n<body>\t502</body>\n"),
       kEndpoint, false, LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/j.html,校验通过,<html>  <body> 502</body> ,") + kSite + U8(u8",,窗口")},
      {"AUrlsUserAndPasswordAreHidden",
       Row(RowOutcome::kPushed, u8"https://admin:pw@www.example.com/k.html", u8"校验通过", u8"提交成功"),
       "https://user:pass@push.example.com:8443/urls?token=SeCrEtToKeN&site=www.example.com#top", false,
       LedgerProgram::kWindow,
       kTime + U8(u8"https://***@www.example.com/k.html,校验通过,提交成功,push.example.com:8443?site=www.example.com,,窗口")},
      {"AnEndpointWithoutASiteGivesItsHost",
       Row(RowOutcome::kPushed, u8"https://www.example.com/l.html", u8"校验通过", u8"提交成功"),
       "http://push.example.com/urls?token=SeCrEtToKeN", false, LedgerProgram::kWindow,
       kTime + U8(u8"https://www.example.com/l.html,校验通过,提交成功,push.example.com,,窗口")},
  };
}

class LedgerLineForm : public testing::TestWithParam<LineCase> {};

TEST_P(LedgerLineForm, IsOneQuotedLineWithoutTheToken) {
  const LineCase& c = GetParam();
  ASSERT_TRUE(ReachesLedger(c.report));
  std::string out;
  AppendLedgerLine(out, LedgerLineOf(c.report, c.endpoint, c.checkOnly, kAt, c.program), kToUtf8);
  EXPECT_EQ(out, c.line + ",MIP\r\n");
  EXPECT_EQ(out.find(kToken), std::string::npos);
  EXPECT_EQ(out.find("pass"), std::string::npos);
  EXPECT_EQ(out.find('\n'), out.size() - 1);

  // The reader gives back the cells as they were written.
  LedgerListing listing(kAt.date, kAt.date);
  listing.Feed(LedgerFileStart());
  listing.Feed(out);
  ASSERT_EQ(listing.entries().size(), 1u);
  const LedgerEntry& entry = listing.entries()[0];
  EXPECT_EQ(entry.time, "2027-01-02T22:10:05+08:00");
  EXPECT_EQ(entry.remain, c.report.remain);
  EXPECT_EQ(entry.program, c.program == LedgerProgram::kWindow ? U8(u8"窗口") : "quenlo-cli");
  EXPECT_EQ(entry.engine, "MIP");
  if (c.report.returned.find_first_of("\r\n\t") == std::string::npos) {
    EXPECT_EQ(entry.push, testsupport::Utf8(c.report.returned));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LedgerLineForm, testing::ValuesIn(LineCases()),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(LedgerLine, TheFileStartsWithTheMarkAndTheHeader) {
  EXPECT_EQ(LedgerFileStart(), "\xEF\xBB\xBF" + U8(u8"时间,网址,校验结果,推送结果,站点,剩余额度,程序,引擎\r\n"));
}

// An IndexNow outcome's line: its text as 推送结果, the IndexNow endpoint's host as 站点,
// 校验结果 only for a row that passed in the batch, and the engine's cell.
TEST(LedgerLine, AnIndexNowLineTellsItsEngine) {
  const auto line = [](const RowReport& row, std::u8string_view text) {
    IndexNowRowReport report{row.row, IndexNowOutcome::kSubmitted, testsupport::Gbk(text)};
    std::string out;
    AppendLedgerLine(out,
                     IndexNowLedgerLineOf(row, report, "https://api.indexnow.org/indexnow?x=1", kAt,
                                          LedgerProgram::kConsole),
                     [](std::string& to, std::string_view gbk) { to.append(testsupport::Utf8(gbk)); });
    return out;
  };
  const RowReport pushed = Row(RowOutcome::kPushed, u8"https://www.example.com/a.html", u8"校验通过", u8"提交成功");
  EXPECT_EQ(line(pushed, u8"已提交"),
            kTime + U8(u8"https://www.example.com/a.html,校验通过,已提交,api.indexnow.org,,quenlo-cli,IndexNow\r\n"));
  RowReport repeated = Row(RowOutcome::kRepeated, u8"https://www.example.com/b.html", u8"", u8"重复提交");
  repeated.validation.reset();
  EXPECT_EQ(line(repeated, u8"IndexNow 拒绝：密钥无效 (403)"),
            kTime + U8(u8"https://www.example.com/b.html,,IndexNow 拒绝：密钥无效 (403),api.indexnow.org,,quenlo-cli,"
                       u8"IndexNow\r\n"));
}

struct TimeCase {
  LocalStamp stamp;
  std::string text;
};

TEST(LedgerLine, TheTimeCarriesItsOffset) {
  const TimeCase cases[] = {
      {{{2027, 1, 2}, 22, 10, 5, 480}, "2027-01-02T22:10:05+08:00"},
      {{{2026, 12, 31}, 0, 0, 0, 0}, "2026-12-31T00:00:00+00:00"},
      {{{2027, 7, 4}, 9, 5, 59, -300}, "2027-07-04T09:05:59-05:00"},
      {{{2027, 3, 9}, 23, 59, 59, 330}, "2027-03-09T23:59:59+05:30"},
      {{{2027, 3, 9}, 1, 2, 3, -570}, "2027-03-09T01:02:03-09:30"},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(LedgerTimeText(c.stamp), c.text);
}

struct SiteCase {
  const char* endpoint;
  const char* site;
};

TEST(LedgerLine, TheSiteIsTheHostAndTheSiteParameterAsWritten) {
  const SiteCase cases[] = {
      {"http://data.zz.baidu.com/urls?site=https://www.example.com&token=T",
       "data.zz.baidu.com?site=https://www.example.com"},
      {"http://data.zz.baidu.com/urls?token=T&site=www.example.com", "data.zz.baidu.com?site=www.example.com"},
      {"http://data.zz.baidu.com:8080/urls?site=a%2Fb&token=T", "data.zz.baidu.com:8080?site=a%2Fb"},
      {"data.zz.baidu.com/urls?site=a&token=T", "data.zz.baidu.com?site=a"},
      {"http://u:p@host/urls?site=a", "host?site=a"},
      {"http://host/urls?sites=x&token=T&site=", "host?site="},
      {"http://host/urls?site=a#token=T", "host?site=a"},
      {"http://host/urls/site=a?token=T", "host"},
      {"http://host", "host"},
      {"", ""},
  };
  for (const SiteCase& c : cases) EXPECT_EQ(LedgerSite(c.endpoint), c.site) << c.endpoint;
}

struct ReachCase {
  const char* name;
  RowOutcome outcome;
  bool validated;
  std::u8string_view returned;
  bool reaches;
};

TEST(LedgerLine, OnlyARowThatReachedTheValidatorAndWentOnGetsALine) {
  const ReachCase cases[] = {
      {"pushed", RowOutcome::kPushed, true, u8"提交成功", true},
      {"invalid", RowOutcome::kInvalid, true, u8"校验不通过", true},
      {"validator failed", RowOutcome::kValidatorFailed, true, u8"校验失败", true},
      {"quota after its validation", RowOutcome::kQuotaUsedUp, true, u8"今日提交额度干净了", true},
      {"checked", RowOutcome::kValid, true, u8"校验通过，未推送", true},
      {"stopped after its validation", RowOutcome::kNotSent, true, u8"未提交", false},
      {"repeated", RowOutcome::kRepeated, false, u8"重复提交", false},
      {"not sent", RowOutcome::kNotSent, false, u8"未提交", false},
      {"quota before its validation", RowOutcome::kQuotaUsedUp, false, u8"今日提交额度干净了", false},
      {"not convertible", RowOutcome::kNotConvertible, false, u8"URL编码转换失败", false},
      {"held elsewhere", RowOutcome::kHeldElsewhere, false, u8"另一个程序正在提交此网址", false},
      {"failed without a row's way (no memory)", RowOutcome::kPushRejected, false, u8"", false},
  };
  for (const ReachCase& c : cases) {
    RowReport report;
    report.outcome = c.outcome;
    if (c.validated) report.validation = Gbk(u8"校验通过");
    report.returned = Gbk(c.returned);
    EXPECT_EQ(ReachesLedger(report), c.reaches) << c.name;
  }
}

}  // namespace
