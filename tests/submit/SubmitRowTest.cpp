// One row's outcome for each kind of answer: the cells, the requests sent, the log line
// and the order of log line and status.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "harness/TestSupport.h"
#include "submit/SubmissionWorker.h"

namespace {

using testsupport::Gbk;

// The bytes of a UTF-8 literal, as a service sends them.
std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

constexpr std::string_view kValidator = "https://validator.test/validator/validate";
constexpr std::string_view kEndpoint = "http://push.test/urls?site=s&token=t";

struct Exchange {
  Text answer;  // the body; empty for a failed exchange
  Text status;  // what the client reports with it
};

struct Sent {
  Text url;
  Text body;
  bool operator==(const Sent&) const = default;
};

// The worker's surroundings for one row: the URL in the list, what the two services
// answer and what the log holds. Everything the worker does is recorded in order.
class RowPorts final : public SubmissionPorts {
 public:
  Text shown;                // column 0, GBK
  std::optional<Text> utf8;  // the URL's UTF-8 form; none: not convertible
  std::vector<Text> logged;  // the snapshot's lines
  Exchange validator;
  Exchange push;

  std::map<int, Text> cells;
  std::vector<Sent> sent;
  std::vector<Text> logLines;
  std::vector<std::string> events;

  RowInput ReadRow(int) override {
    events.push_back("read");
    return {shown, Text(kEndpoint)};
  }
  void WriteCell(int, int column, std::string_view text) override {
    cells[column] = Text(text);
    events.push_back("cell" + std::to_string(column) + ":" + Text(text));
  }
  void WriteResultCells(int row, std::string_view validation, std::string_view returned) override {
    WriteCell(row, 1, validation);
    WriteCell(row, 2, returned);
  }
  Text Post(std::string_view url, std::string_view body, Text& statusText) override {
    sent.push_back({Text(url), Text(body)});
    const Exchange& e = url == kValidator ? validator : push;
    statusText = e.status;
    return e.answer;
  }
  Text ToUtf8(std::string_view text) override {
    if (text.empty()) return {};
    return utf8 ? *utf8 : Text();
  }
  Text FromUtf8(std::string_view bytes) override {
    return Gbk(std::u8string(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()));
  }
  bool IsLogged(std::string_view url) override {
    for (const Text& line : logged) {
      if (!url.empty() && line == url) return true;
    }
    return false;
  }
  void AppendToLog(std::string_view url) override {
    logLines.push_back(Text(url));
    events.push_back("log:" + Text(url));
  }
};

RowPorts AsciiRow(Text url) {
  RowPorts ports;
  ports.shown = url;
  ports.utf8 = url;
  ports.validator = {"[]", "200 OK"};
  ports.push = {"{\"remain\":4999,\"success\":1}", "200 OK"};
  return ports;
}

struct OutcomeCase {
  const char* name;
  Exchange validator;
  Exchange push;
  Text column1;
  Text column2;
  bool pushed;  // the push request was sent
  bool logged;  // a log line was written
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class SubmitRowOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(SubmitRowOutcome, WritesTheStatusAndLogsOnlyAcceptedPushes) {
  const OutcomeCase& c = GetParam();
  RowPorts ports = AsciiRow("http://site.test/a.html");
  ports.validator = c.validator;
  ports.push = c.push;
  SubmitRow(0, ports, kValidator);
  EXPECT_EQ(ports.cells[1], c.column1);
  EXPECT_EQ(ports.cells[2], c.column2);
  ASSERT_EQ(ports.sent.size(), c.pushed ? 2u : 1u);
  EXPECT_EQ(ports.sent[0], (Sent{Text(kValidator), "url=http%3A%2F%2Fsite.test%2Fa.html"}));
  if (c.pushed) {
    EXPECT_EQ(ports.sent[1], (Sent{Text(kEndpoint), "http://site.test/a.html"}));
  }
  EXPECT_EQ(ports.logLines, c.logged ? std::vector<Text>{"http://site.test/a.html"} : std::vector<Text>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubmitRowOutcome,
    testing::Values(
        OutcomeCase{"Accepted",
                    {"[]", "200 OK"},
                    {"{\"remain\":4999,\"success\":1}", "200 OK"},
                    Gbk(u8"校验通过"),
                    Gbk(u8"提交成功"),
                    true,
                    true},
        OutcomeCase{"SuccessFollowedByMembersIsShownRaw",
                    {"[]", "200 OK"},
                    {"{\"success\":1,\"remain\":3}", "200 OK"},
                    Gbk(u8"校验通过"),
                    "{\"success\":1,\"remain\":3}",
                    true,
                    false},
        OutcomeCase{"QuotaUsedUp",
                    {"[]", "200 OK"},
                    {"{\"error\":400,\"message\":\"over mip quota, current mip remain is 0\"}", "200 OK"},
                    Gbk(u8"校验通过"),
                    Gbk(u8"今日提交额度干净了"),
                    true,
                    false},
        OutcomeCase{"OtherAnswerDecodedFromUtf8",
                    {"[]", "200 OK"},
                    {U8(u8"{\"error\":401,\"message\":\"token错误\"}"), "401 Unauthorized"},
                    Gbk(u8"校验通过"),
                    Gbk(u8"{\"error\":401,\"message\":\"token错误\"}"),
                    true,
                    false},
        OutcomeCase{"PushFailedShowsWhy",
                    {"[]", "200 OK"},
                    {"", Gbk(u8"712 服务器未响应!")},
                    Gbk(u8"校验通过"),
                    Gbk(u8"712 服务器未响应!"),
                    true,
                    false},
        OutcomeCase{
            "PushEmptyAnswerShowsStatus", {"[]", "200 OK"}, {"", "200 OK"}, Gbk(u8"校验通过"), "200 OK", true, false},
        OutcomeCase{"ValidatorErrorsShown",
                    {U8(u8"[{\"code\":\"06200101\",\"content\":\"强制性标签缺失\"}]"), "200 OK"},
                    {},
                    Gbk(u8"[{\"code\":\"06200101\",\"content\":\"强制性标签缺失\"}]"),
                    Gbk(u8"校验不通过"),
                    false,
                    false},
        OutcomeCase{
            "EmptyArrayWithLineEndIsNotValid", {"[]\r\n", "200 OK"}, {}, "[]\r\n", Gbk(u8"校验不通过"), false, false},
        OutcomeCase{"ValidatorFailedShowsWhy",
                    {"", Gbk(u8"711 发送请求失败!")},
                    {},
                    Gbk(u8"711 发送请求失败!"),
                    Gbk(u8"校验不通过"),
                    false,
                    false}));

TEST(SubmitRow, LoggedUrlIsMarkedAndNothingIsSent) {
  RowPorts ports = AsciiRow("http://site.test/old.html");
  ports.logged = {"http://site.test/old.html"};
  ports.cells[1] = "before";
  SubmitRow(3, ports, kValidator);
  EXPECT_EQ(ports.cells[2], Gbk(u8"重复提交"));
  EXPECT_EQ(ports.cells[1], "before");  // column 1 untouched
  EXPECT_TRUE(ports.sent.empty());
}

TEST(SubmitRow, ChineseAddressGoesOutInUtf8InBothBodiesAndTheLog) {
  RowPorts ports = AsciiRow("");
  ports.shown = Gbk(u8"http://site.test/页面?q=新闻&x=a+b");
  ports.utf8 = U8(u8"http://site.test/页面?q=新闻&x=a+b");
  SubmitRow(0, ports, kValidator);
  ASSERT_EQ(ports.sent.size(), 2u);
  EXPECT_EQ(ports.sent[0].body, "url=http%3A%2F%2Fsite.test%2F%E9%A1%B5%E9%9D%A2%3Fq%3D%E6%96%B0%E9%97%BB%26x%3Da%2Bb");
  EXPECT_EQ(ports.sent[1].body, *ports.utf8);
  EXPECT_EQ(ports.logLines, std::vector<Text>{*ports.utf8});
}

TEST(SubmitRow, UnconvertibleAddressIsNeitherSentNorTakenAsLogged) {
  RowPorts ports = AsciiRow("");
  ports.shown = Gbk(u8"http://site.test/镕");  // GBK, but outside GB 2312
  ports.utf8.reset();
  ports.logged = {"http://site.test/a"};
  SubmitRow(0, ports, kValidator);
  EXPECT_EQ(ports.cells[2], Gbk(u8"URL编码转换失败"));
  EXPECT_EQ(ports.cells.count(1), 0u);
  EXPECT_TRUE(ports.sent.empty());
}

TEST(SubmitRow, EmptyUrlIsNotLoggedEvenWithALog) {
  RowPorts ports = AsciiRow("");
  ports.logged = {"http://site.test/a"};
  ports.validator = {"[{\"code\":\"x\"}]", "200 OK"};
  SubmitRow(9, ports, kValidator);
  ASSERT_EQ(ports.sent.size(), 1u);
  EXPECT_EQ(ports.sent[0].body, "url=");
  EXPECT_EQ(ports.cells[2], Gbk(u8"校验不通过"));
}

TEST(SubmitRow, LogLineIsWrittenBeforeTheRowShowsSuccess) {
  RowPorts ports = AsciiRow("http://site.test/a");
  SubmitRow(0, ports, kValidator);
  const std::vector<std::string> expected = {"read", "cell1:" + Gbk(u8"校验通过"), "log:http://site.test/a",
                                             "cell2:" + Gbk(u8"提交成功")};
  EXPECT_EQ(ports.events, expected);
}

}  // namespace
