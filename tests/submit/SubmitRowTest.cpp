// One row's outcome for each kind of answer: the report and its cells, the requests
// sent, the log line and the order of log line and status, and how the row meets this
// run's accepted URLs, the batch's quota and its stop.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <vector>

#include "harness/TestSupport.h"
#include "submit/SubmitRow.h"

namespace {

using testsupport::Gbk;

// The bytes of a UTF-8 literal, as a service sends them.
std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// Post compares each address with this one to choose which canned exchange answers, and Submit
// passes the same constant to SubmitRow. If the two ever differed, the validation request would
// get the push answer, and none of the AfterValidation flags would take effect.
constexpr std::string_view kValidator = "https://validator.test/validator/validate";
constexpr std::string_view kEndpoint = "http://push.test/urls?site=s&token=t";

// An empty answer alone does not say why: "712 ..." in the status is a failed exchange, "200 OK"
// an answer with no body. In both cases the cell shows the status. Cases that must never reach the
// push leave its exchange as {}.
struct Exchange {
  Text answer;  // the body; empty for a failed exchange
  Text status;  // what the client reports with it
};

// The defaulted comparison lets a test check address and body together, so a right body sent to
// the wrong service still fails.
struct Sent {
  Text url;
  Text body;
  bool operator==(const Sent&) const = default;
};

// A stop flag that copies with the ports that hold it.
struct StopFlag {
  // std::atomic can be neither copied nor assigned from another atomic, so without the constructor
  // below RowPorts would not be copyable and AsciiRow could not return one by value.
  std::atomic<bool> value{false};
  StopFlag() = default;
  // Takes the value at the moment of copying; afterwards the two flags are independent. Declaring
  // this constructor removes the implicit default one, hence the line above. Copy assignment stays
  // deleted, so ports can be built from other ports but not assigned over.
  StopFlag(const StopFlag& other) : value(other.value.load()) {}
  StopFlag& operator=(bool set) {
    value = set;
    return *this;
  }
};

// The worker's surroundings for one row: what the two services answer, what the log
// holds and the batch's quota. Everything the row does is recorded in order.
class RowPorts final : public SubmissionPorts {
 public:
  // AsciiRow puts the URL itself here, since ASCII text has the same bytes in GBK and UTF-8. A
  // test with Chinese text sets the converted bytes by hand, and reset() makes the conversion
  // fail.
  std::optional<Text> utf8;  // the URL's UTF-8 form; none: not convertible
  std::vector<Text> logged;  // the snapshot's lines
  Exchange validator;
  Exchange push;
  bool quota = false;
  // This flag and the other two AfterValidation flags act inside Post, while the validator is
  // answering. The row has by then passed whatever it checked at its start, so only a second check
  // between validation and push can notice the change.
  bool quotaAfterValidation = false;  // another row gets the quota answer meanwhile
  bool refused = false;               // another row's push was refused the site or token
  bool refusedAfterValidation = false;
  bool stopAfterValidation = false;   // the user presses stop meanwhile
  StopFlag stop;
  LogHold hold = LogHold::kHeld;      // what the other programs on the log leave this row

  // In the order sent, so index 0 is the validator's request and index 1 the push. The size tells
  // how far the row got: 0 for nothing sent, 1 for validated only, 2 for pushed.
  std::vector<Sent> sent;
  std::vector<Text> logLines;
  // One list for validation, log line and quota answer, because their order relative to each other
  // is what the tests check. Holds go into a list of their own, so a test can compare this one
  // exactly without them.
  std::vector<std::string> events;
  // Counts what this row reported itself. The quota flag above stands for another row's answer,
  // and a row that merely finds it set must leave this count at 0.
  int quotaAnswers = 0;
  std::vector<Text> refusals;  // the answers told as refusals of the site or token
  std::vector<std::string> holds;  // the log's holds taken and given back, in order

  // The request is recorded before it is answered, so a failed exchange still counts as sent. The
  // flags are raised before returning, which means the row sees the new state as soon as it holds
  // the validator's answer.
  Text Post(std::string_view url, std::string_view body, Text& statusText) override {
    sent.push_back({Text(url), Text(body)});
    const bool toValidator = url == kValidator;
    const Exchange& e = toValidator ? validator : push;
    if (toValidator && quotaAfterValidation) quota = true;
    if (toValidator && refusedAfterValidation) refused = true;
    if (toValidator && stopAfterValidation) stop = true;
    statusText = e.status;
    return e.answer;
  }
  // The text's content is ignored and the prepared bytes are returned, so one RowPorts serves one
  // URL. Empty text and a failed conversion both give an empty result; the row can tell them apart
  // only by looking at what it passed in. The tests for the empty and the unconvertible URL depend
  // on that difference.
  Text ToUtf8(std::string_view text) override {
    if (text.empty()) return {};
    return utf8 ? *utf8 : Text();
  }
  // Answers come from the services in UTF-8 while the cells hold GBK, so the expected cell texts
  // are built with the same Gbk helper. The cast only views the bytes as char8_t.
  Text FromUtf8(std::string_view bytes) override {
    return Gbk(std::u8string(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()));
  }
  // An empty URL matches nothing, even if the log held an empty line, so a blank row cannot be
  // taken for a repeated one.
  bool IsLogged(std::string_view url) override {
    for (const Text& line : logged) {
      if (!url.empty() && line == url) return true;
    }
    return false;
  }
  // The attempt is recorded even when the log takes no line. A test can therefore tell a write
  // that failed (event present, logLines empty) from one never tried (neither).
  bool AppendToLog(std::string_view url) override {
    events.push_back("log:" + Text(url));
    if (!logWorks) return false;
    logLines.push_back(Text(url));
    return true;
  }
  void OnValidated(int) override { events.push_back("validated"); }
  // Records the request and returns the preset result at once, without waiting. Waiting that was
  // cut short by the stop is played by presetting kCancelled.
  LogHold HoldInLog(std::string_view url) override {
    holds.push_back("hold:" + Text(url));
    return hold;
  }
  // Adds the number of requests sent so far, which fixes the release in time: " after 2" means
  // both validator and push had been called. A release with nothing sent carries no suffix.
  void ReleaseInLog(std::string_view url) noexcept override {
    holds.push_back("release:" + Text(url) + (sent.empty() ? "" : " after " + std::to_string(sent.size())));
  }
  bool QuotaReached() override { return quota; }
  // A reference, not a copied value: the flag can change inside Post, and the row has to see that
  // change when it looks again before the push.
  const std::atomic<bool>& StopSignal() override { return stop.value; }
  // Only counts; it does not raise the quota flag, so the row's own report does not feed back into
  // what QuotaReached tells it. OnSiteRefused leaves its flag alone in the same way.
  void OnQuotaAnswer() override {
    ++quotaAnswers;
    events.push_back("quota");
  }
  bool SiteRefused() override { return refused; }
  void OnSiteRefused(std::string_view answer) override { refusals.emplace_back(answer); }
  bool logWorks = true;  // false: the log takes no line (closed, unwritable, disk full)
};

// The starting point is a row for which everything succeeds: not logged, valid, accepted, with
// quota left. Each test then changes just what it is about, so a different outcome can be traced
// to that change.
RowPorts AsciiRow(const Text& url) {
  RowPorts ports;
  ports.utf8 = url;
  ports.validator = {"[]", "200 OK"};
  ports.push = {"{\"remain\":4999,\"success\":1}", "200 OK"};
  return ports;
}

// The claims come from the caller because they outlive a row: tests that submit twice pass the
// same object to play two rows of one run, with fresh ports for each. The shown text is the GBK
// form, as in the table.
RowReport Submit(RowPorts& ports, const Text& shown, UrlClaims& claims, int row = 0, bool checkOnly = false) {
  return SubmitRow(row, RowInput{shown, Text(kEndpoint), checkOnly}, ports, claims, kValidator);
}

// The pushed field is about the request, not its success: QuotaUsedUp and all the rejected cases
// have it true. Acceptance is read from the outcome alone. A column1 without a value would mean
// that the cell is left untouched.
struct OutcomeCase {
  const char* name;
  Exchange validator;
  Exchange push;
  RowOutcome outcome;
  std::optional<Text> column1;
  Text column2;
  bool pushed;  // the push request was sent
  bool refusal = false;  // the answer refuses the site or the token: the batch ends
  // GoogleTest finds this through argument-dependent lookup and prints the case's name instead of
  // a dump of the struct's bytes.
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class SubmitRowOutcome : public testing::TestWithParam<OutcomeCase> {};

// The row number 7 differs from the helper's default of 0, so a report that failed to carry its
// row through would show.
TEST_P(SubmitRowOutcome, ReportsTheStatusAndLogsOnlyAcceptedPushes) {
  const OutcomeCase& c = GetParam();
  RowPorts ports = AsciiRow("http://site.test/a.html");
  ports.validator = c.validator;
  ports.push = c.push;
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/a.html", claims, 7);
  EXPECT_EQ(report.row, 7);
  EXPECT_EQ(report.url, "http://site.test/a.html");
  EXPECT_EQ(report.outcome, c.outcome);
  EXPECT_EQ(report.validation, c.column1);
  EXPECT_EQ(report.returned, c.column2);
  // An assertion rather than an expectation, because the lines below index into the list and must
  // not run when it is shorter.
  ASSERT_EQ(ports.sent.size(), c.pushed ? 2u : 1u);
  // The validator takes a form field, so the URL is percent-encoded: ':' becomes %3A and '/'
  // becomes %2F, while letters and '.' stay. The push body is the bare URL with no encoding.
  EXPECT_EQ(ports.sent[0], (Sent{Text(kValidator), "url=http%3A%2F%2Fsite.test%2Fa.html"}));
  if (c.pushed) {
    EXPECT_EQ(ports.sent[1], (Sent{Text(kEndpoint), "http://site.test/a.html"}));
  }
  const bool accepted = c.outcome == RowOutcome::kPushed;
  EXPECT_EQ(ports.logLines, accepted ? std::vector<Text>{"http://site.test/a.html"} : std::vector<Text>{});
  // Only an accepted push makes the URL count as logged for the rest of the run.
  EXPECT_EQ(claims.WasAccepted("http://site.test/a.html"), accepted);
  // Whatever the outcome, the row gives up its claim on the URL. One left behind would keep later
  // rows with the same URL from getting their turn.
  EXPECT_EQ(claims.InFlight(), 0u);
  EXPECT_EQ(ports.quotaAnswers, c.outcome == RowOutcome::kQuotaUsedUp ? 1 : 0);
  // The refusal is told in the decoded form the cell shows, not as raw bytes: the 401 answer
  // arrives in UTF-8 and is expected here in GBK.
  EXPECT_EQ(ports.refusals, c.refusal ? std::vector<Text>{c.column2} : std::vector<Text>{});
}

// The validator's status is weighed before its body: "[]" with 502 is no verdict. With 200,
// exactly "[]" passes, another array is an invalid page, and anything else (object, HTML, nothing)
// is no verdict. "[]" followed by a line end falls on the invalid side. For the push,
// {"remain":4999,"success":1} is accepted but {"success":1,"remain":3} is not, so the place of the
// success member matters, not just its value.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmitRowOutcome,
    testing::Values(
        OutcomeCase{"Accepted",
                    {"[]", "200 OK"},
                    {"{\"remain\":4999,\"success\":1}", "200 OK"},
                    RowOutcome::kPushed,
                    Gbk(u8"校验通过"),
                    Gbk(u8"提交成功"),
                    true},
        OutcomeCase{"SuccessFollowedByMembersIsShownRaw",
                    {"[]", "200 OK"},
                    {"{\"success\":1,\"remain\":3}", "200 OK"},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    "{\"success\":1,\"remain\":3}",
                    true},
        OutcomeCase{"QuotaUsedUp",
                    {"[]", "200 OK"},
                    {"{\"error\":400,\"message\":\"over mip quota, current mip remain is 0\"}", "400 Bad Request"},
                    RowOutcome::kQuotaUsedUp,
                    Gbk(u8"校验通过"),
                    Gbk(u8"今日提交额度干净了"),
                    true},
        OutcomeCase{"OtherAnswerDecodedFromUtf8",
                    {"[]", "200 OK"},
                    {U8(u8"{\"error\":400,\"message\":\"内容为空\"}"), "400 Bad Request"},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    Gbk(u8"{\"error\":400,\"message\":\"内容为空\"}"),
                    true},
        // A refused site or token: the row shows the answer, and the batch ends.
        OutcomeCase{"StatusUnauthorizedRefuses",
                    {"[]", "200 OK"},
                    {U8(u8"{\"error\":401,\"message\":\"token错误\"}"), "401 Unauthorized"},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    Gbk(u8"{\"error\":401,\"message\":\"token错误\"}"),
                    true,
                    true},
        OutcomeCase{"TokenNotValidRefuses",
                    {"[]", "200 OK"},
                    {"{\"error\":400,\"message\":\"token is not valid\"}", "400 Bad Request"},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    "{\"error\":400,\"message\":\"token is not valid\"}",
                    true,
                    true},
        OutcomeCase{"SiteErrorRefuses",
                    {"[]", "200 OK"},
                    {"{\"error\":400,\"message\":\"site init fail\"}", "400 Bad Request"},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    "{\"error\":400,\"message\":\"site init fail\"}",
                    true,
                    true},
        // Another site named in an answer that accepted some is no refusal of this one.
        OutcomeCase{"OtherSitesInAnAcceptingAnswerDoNotRefuse",
                    {"[]", "200 OK"},
                    {"{\"success\":0,\"remain\":9,\"not_same_site\":[\"http://b/1\"]}", "200 OK"},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    "{\"success\":0,\"remain\":9,\"not_same_site\":[\"http://b/1\"]}",
                    true},
        OutcomeCase{"PushFailedShowsWhy",
                    {"[]", "200 OK"},
                    {"", Gbk(u8"712 服务器未响应!")},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    Gbk(u8"712 服务器未响应!"),
                    true},
        OutcomeCase{"PushEmptyAnswerShowsStatus",
                    {"[]", "200 OK"},
                    {"", "200 OK"},
                    RowOutcome::kPushRejected,
                    Gbk(u8"校验通过"),
                    "200 OK",
                    true},
        OutcomeCase{"ValidatorErrorsShown",
                    {U8(u8"[{\"code\":\"06200101\",\"content\":\"强制性标签缺失\"}]"), "200 OK"},
                    {},
                    RowOutcome::kInvalid,
                    Gbk(u8"[{\"code\":\"06200101\",\"content\":\"强制性标签缺失\"}]"),
                    Gbk(u8"校验不通过"),
                    false},
        OutcomeCase{"EmptyArrayWithLineEndIsNotValid",
                    {"[]\r\n", "200 OK"},
                    {},
                    RowOutcome::kInvalid,
                    "[]\r\n",
                    Gbk(u8"校验不通过"),
                    false},
        OutcomeCase{"ValidatorUnreachableIsNoVerdict",
                    {"", Gbk(u8"711 发送请求失败!")},
                    {},
                    RowOutcome::kValidatorFailed,
                    Gbk(u8"711 发送请求失败!"),
                    Gbk(u8"校验失败"),
                    false},
        OutcomeCase{"ValidatorServerErrorIsNoVerdict",
                    {"{\"status\":500}", "500 Internal Server Error"},
                    {},
                    RowOutcome::kValidatorFailed,
                    "{\"status\":500}",
                    Gbk(u8"校验失败"),
                    false},
        OutcomeCase{"ErrorStatusWithAnArrayIsNoVerdict",
                    {"[]", "502 Bad Gateway"},
                    {},
                    RowOutcome::kValidatorFailed,
                    "[]",
                    Gbk(u8"校验失败"),
                    false},
        OutcomeCase{"GarbageIsNoVerdict",
                    {"<h1>502 {{", "200 OK"},
                    {},
                    RowOutcome::kValidatorFailed,
                    "<h1>502 {{",
                    Gbk(u8"校验失败"),
                    false},
        OutcomeCase{"JsonObjectIsNoVerdict",
                    {"{\"errors\":[]}", "200 OK"},
                    {},
                    RowOutcome::kValidatorFailed,
                    "{\"errors\":[]}",
                    Gbk(u8"校验失败"),
                    false},
        OutcomeCase{"EmptyAnswerShowsStatus",
                    {"", "200 OK"},
                    {},
                    RowOutcome::kValidatorFailed,
                    "200 OK",
                    Gbk(u8"校验失败"),
                    false}));

// An accepted push whose log line could not be written is not shown as a plain success;
// it still counts as accepted for the rest of the run.
TEST(SubmitRow, AcceptedPushTheLogCouldNotTakeSaysSo) {
  RowPorts ports = AsciiRow("http://site.test/a.html");
  ports.logWorks = false;
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/a.html", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kPushed);
  EXPECT_EQ(report.validation, Gbk(u8"校验通过"));
  EXPECT_EQ(report.returned, Gbk(u8"提交成功，但未写入success.txt"));
  EXPECT_EQ(ports.events.back(), "log:http://site.test/a.html");
  EXPECT_TRUE(ports.logLines.empty());
  // The log has no line for this URL, so within this run the claims are all that keeps a second
  // row from pushing it again.
  EXPECT_TRUE(claims.WasAccepted("http://site.test/a.html"));
}

// The ports would accept this URL if asked, so the empty request list shows that the row stopped
// by itself on finding the log line.
TEST(SubmitRow, LoggedUrlIsRepeatedAndNothingIsSent) {
  RowPorts ports = AsciiRow("http://site.test/old.html");
  ports.logged = {"http://site.test/old.html"};
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/old.html", claims, 3);
  EXPECT_EQ(report.outcome, RowOutcome::kRepeated);
  EXPECT_EQ(report.returned, Gbk(u8"重复提交"));
  EXPECT_FALSE(report.validation);  // column 1 untouched
  EXPECT_TRUE(ports.sent.empty());
}

TEST(SubmitRow, UrlAcceptedEarlierInTheRunIsRepeatedAndNothingIsSent) {
  UrlClaims claims;
  RowPorts first = AsciiRow("http://site.test/a");
  ASSERT_EQ(Submit(first, "http://site.test/a", claims).outcome, RowOutcome::kPushed);
  // Fresh ports with an empty log: nothing but the shared claims can tell this row that the URL
  // was accepted before.
  RowPorts second = AsciiRow("http://site.test/a");
  const RowReport report = Submit(second, "http://site.test/a", claims, 1);
  EXPECT_EQ(report.outcome, RowOutcome::kRepeated);
  EXPECT_EQ(report.returned, Gbk(u8"重复提交"));
  EXPECT_TRUE(second.sent.empty());
  EXPECT_TRUE(second.logLines.empty());
}

TEST(SubmitRow, UrlRejectedEarlierInTheRunIsTriedAgain) {
  UrlClaims claims;
  RowPorts first = AsciiRow("http://site.test/a");
  // A failure to reach the validator says nothing about the page, so the claim ends without
  // marking the URL accepted, and the second row goes the whole way with two requests.
  first.validator = {"", Gbk(u8"712 服务器未响应!")};
  ASSERT_EQ(Submit(first, "http://site.test/a", claims).outcome, RowOutcome::kValidatorFailed);
  RowPorts second = AsciiRow("http://site.test/a");
  EXPECT_EQ(Submit(second, "http://site.test/a", claims).outcome, RowOutcome::kPushed);
  EXPECT_EQ(second.sent.size(), 2u);
}

TEST(SubmitRow, QuotaReachedBeforeTheRowSendsNothing) {
  RowPorts ports = AsciiRow("http://site.test/a");
  ports.quota = true;
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/a", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kQuotaUsedUp);
  // The cell reads the same as for a row whose own push got the quota answer, so the user sees one
  // text for both.
  EXPECT_EQ(report.returned, Gbk(u8"今日提交额度干净了"));
  EXPECT_TRUE(ports.sent.empty());
  EXPECT_EQ(claims.InFlight(), 0u);
}

TEST(SubmitRow, AfterARefusalNoRowSendsAnything) {
  RowPorts before = AsciiRow("http://site.test/a");
  before.refused = true;
  UrlClaims claims;
  RowReport report = Submit(before, "http://site.test/a", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kNotSent);
  EXPECT_EQ(report.returned, Gbk(u8"未提交"));
  EXPECT_TRUE(before.sent.empty());

  RowPorts during = AsciiRow("http://site.test/b");
  during.refusedAfterValidation = true;
  report = Submit(during, "http://site.test/b", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kNotSent);
  // The verdict was already in when the refusal came, so the first column keeps it although the
  // row ends as not sent.
  EXPECT_EQ(report.validation, Gbk(u8"校验通过"));
  EXPECT_EQ(report.returned, Gbk(u8"未提交"));
  EXPECT_EQ(during.sent.size(), 1u);  // the validator only
  // The row learned of the refusal from another row and did not get the answer itself, so it has
  // nothing to report.
  EXPECT_TRUE(during.refusals.empty());
  EXPECT_EQ(claims.InFlight(), 0u);
}

TEST(SubmitRow, QuotaReachedDuringValidationSkipsThePush) {
  RowPorts ports = AsciiRow("http://site.test/a");
  // Raised while the validator answers, so the check at the row's start passes and the one before
  // the push has to catch it.
  ports.quotaAfterValidation = true;
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/a", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kQuotaUsedUp);
  EXPECT_EQ(report.validation, Gbk(u8"校验通过"));
  ASSERT_EQ(ports.sent.size(), 1u);  // the validator only
  EXPECT_EQ(ports.quotaAnswers, 0);  // not this row's answer
}

TEST(SubmitRow, ChineseAddressGoesOutInUtf8InBothBodiesAndTheLog) {
  RowPorts ports = AsciiRow("");
  ports.utf8 = U8(u8"http://site.test/页面?q=新闻&x=a+b");
  UrlClaims claims;
  (void)Submit(ports, Gbk(u8"http://site.test/页面?q=新闻&x=a+b"), claims);
  ASSERT_EQ(ports.sent.size(), 2u);
  // Each Chinese character is three UTF-8 bytes, so 页 becomes %E9%A1%B5. Encoding '&' as %26 and
  // '+' as %2B matters most: left bare in a form body, the first would end the field and cut the
  // URL short, and the second would be read as a space.
  EXPECT_EQ(ports.sent[0].body, "url=http%3A%2F%2Fsite.test%2F%E9%A1%B5%E9%9D%A2%3Fq%3D%E6%96%B0%E9%97%BB%26x%3Da%2Bb");
  EXPECT_EQ(ports.sent[1].body, *ports.utf8);
  EXPECT_EQ(ports.logLines, std::vector<Text>{*ports.utf8});
}

TEST(SubmitRow, UnconvertibleAddressIsNeitherSentNorTakenAsLogged) {
  RowPorts ports = AsciiRow("");
  // ToUtf8 now returns nothing for a text that is not empty, which is how the row recognises a
  // failed conversion.
  ports.utf8.reset();
  ports.logged = {"http://site.test/a"};
  UrlClaims claims;
  const RowReport report = Submit(ports, Gbk(u8"http://site.test/镕"), claims);  // GBK, outside GB 2312
  EXPECT_EQ(report.outcome, RowOutcome::kNotConvertible);
  EXPECT_EQ(report.returned, Gbk(u8"URL编码转换失败"));
  EXPECT_FALSE(report.validation);
  EXPECT_TRUE(ports.sent.empty());
}

TEST(SubmitRow, EmptyUrlIsNotLoggedEvenWithALog) {
  RowPorts ports = AsciiRow("");
  ports.logged = {"http://site.test/a"};
  ports.validator = {"[{\"code\":\"x\"}]", "200 OK"};
  UrlClaims claims;
  const RowReport report = Submit(ports, "", claims, 9);
  ASSERT_EQ(ports.sent.size(), 1u);
  // An empty URL is still put to the validator, as an empty field. It is the validator's answer
  // that ends the row here, not a failed conversion or a match in the log.
  EXPECT_EQ(ports.sent[0].body, "url=");
  EXPECT_EQ(report.returned, Gbk(u8"校验不通过"));
}

TEST(SubmitRow, LogLineIsWrittenBeforeTheRowIsReported) {
  RowPorts ports = AsciiRow("http://site.test/a");
  UrlClaims claims;
  (void)Submit(ports, "http://site.test/a", claims);
  // Compared as a whole list, so an extra event would fail too. With 4999 left in the answer no
  // quota event is due.
  const std::vector<std::string> expected = {"validated", "log:http://site.test/a"};
  EXPECT_EQ(ports.events, expected);
}

TEST(SubmitRow, TheLogIsHeldAgainstOtherProgramsForTheRowsWholeWay) {
  RowPorts ports = AsciiRow("http://site.test/a");
  UrlClaims claims;
  EXPECT_EQ(Submit(ports, "http://site.test/a", claims).outcome, RowOutcome::kPushed);
  // Taken before anything is sent, given back after the push and its log line.
  const std::vector<std::string> expected = {"hold:http://site.test/a", "release:http://site.test/a after 2"};
  EXPECT_EQ(ports.holds, expected);
}

TEST(SubmitRow, AUrlAnotherProgramLoggedMeanwhileIsRepeatedAndNothingIsSent) {
  RowPorts ports = AsciiRow("http://site.test/a");
  ports.hold = LogHold::kLoggedElsewhere;
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/a", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kRepeated);
  EXPECT_EQ(report.returned, Gbk(u8"重复提交"));
  EXPECT_TRUE(ports.sent.empty());
  // One hold and one release: kLoggedElsewhere comes with a hold that the row must give back
  // although it sends nothing, unlike kBusy.
  EXPECT_EQ(ports.holds.size(), 2u);
  EXPECT_EQ(claims.InFlight(), 0u);
}

TEST(SubmitRow, AUrlAnotherProgramKeepsIsNotSentAndNotGivenBack) {
  RowPorts ports = AsciiRow("http://site.test/a");
  ports.hold = LogHold::kBusy;
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/a", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kHeldElsewhere);
  EXPECT_EQ(report.returned, Gbk(u8"另一个程序正在提交此网址"));
  EXPECT_TRUE(ports.sent.empty());
  // No release follows, because the hold belongs to the other program and the row never obtained
  // one.
  EXPECT_EQ(ports.holds, std::vector<std::string>{"hold:http://site.test/a"});
}

TEST(SubmitRow, CheckingOnlyValidatesAndNeitherPushesNorLogsNorHolds) {
  RowPorts ports = AsciiRow("http://site.test/a");
  UrlClaims claims;
  const RowReport report = Submit(ports, "http://site.test/a", claims, 4, /*checkOnly=*/true);
  EXPECT_EQ(report.outcome, RowOutcome::kValid);
  EXPECT_EQ(report.validation, Gbk(u8"校验通过"));
  EXPECT_EQ(report.returned, Gbk(u8"校验通过，未推送"));
  ASSERT_EQ(ports.sent.size(), 1u);
  EXPECT_EQ(ports.sent[0].url, kValidator);
  EXPECT_TRUE(ports.logLines.empty());
  EXPECT_TRUE(ports.holds.empty());
  // A check must leave no trace in the run: if it marked the URL accepted, a real submission
  // afterwards would be reported as repeated and never pushed.
  EXPECT_FALSE(claims.WasAccepted("http://site.test/a"));

  RowPorts invalid = AsciiRow("http://site.test/b");
  invalid.validator = {"[{\"code\":\"x\"}]", "200 OK"};
  EXPECT_EQ(Submit(invalid, "http://site.test/b", claims, 5, true).outcome, RowOutcome::kInvalid);
  RowPorts logged = AsciiRow("http://site.test/c");
  // Checking still consults the log first, so a logged URL is reported as repeated without even a
  // validation request.
  logged.logged = {"http://site.test/c"};
  EXPECT_EQ(Submit(logged, "http://site.test/c", claims, 6, true).outcome, RowOutcome::kRepeated);
  EXPECT_TRUE(logged.sent.empty());
}

TEST(PushRemain, TheQuotaLeftFromAnAcceptedAnswer) {
  // The value must be a whole number of at least 0, in the top-level object of a complete JSON
  // text. A string of digits counts ("7" gives 7), as does 5.0, but not 1.5 or "12a". 9000000000
  // does not fit in 32 bits, hence long long; 1e300 fits in neither and gives no value. A leading
  // UTF-8 byte order mark and blanks between tokens are skipped.
  const struct {
    const char* answer;
    std::optional<long long> remain;
  } cases[] = {
      {"{\"remain\":4999,\"success\":1}", 4999},
      {"{\"remain\":0,\"success\":1}", 0},
      {" { \"remain\" : 12 ,\n \"success\" : 1 } ", 12},
      {"\xEF\xBB\xBF{\"remain\":3,\"success\":1}", 3},
      {"{\"remain\":\"7\",\"success\":1}", 7},
      {"{\"remain\":5.0,\"success\":1}", 5},
      {"{\"remain\":9000000000,\"success\":1}", 9000000000LL},
      {"{\"success\":1}", std::nullopt},
      {"{\"remain\":-1,\"success\":1}", std::nullopt},
      {"{\"remain\":1.5,\"success\":1}", std::nullopt},
      {"{\"remain\":1e300,\"success\":1}", std::nullopt},
      {"{\"remain\":null,\"success\":1}", std::nullopt},
      {"{\"remain\":true,\"success\":1}", std::nullopt},
      {"{\"remain\":\"\",\"success\":1}", std::nullopt},
      {"{\"remain\":\"12a\",\"success\":1}", std::nullopt},
      {"{\"remain\":\"-3\",\"success\":1}", std::nullopt},
      {"{\"remain\":[1],\"success\":1}", std::nullopt},
      {"{\"data\":{\"remain\":4},\"success\":1}", std::nullopt},
      {"[{\"remain\":4}]", std::nullopt},
      {"{\"remain\":4,\"success\":1", std::nullopt},  // cut short
      {"{\"remain\":4,\"success\":1}trailing", std::nullopt},
      {"", std::nullopt},
      {"<html>502</html>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PushRemain(c.answer), c.remain) << c.answer;
}

// An accepted answer's remain goes with the row; the last of the day's quota ends the
// batch as the quota answer does, the row itself pushed and logged.
TEST(SubmitRow, AcceptedAnswerTellsTheQuotaLeft) {
  // A remain of 0 and a missing one must stay apart: 0 ends the batch through one OnQuotaAnswer
  // call, while a missing one says nothing about the quota and lets the batch go on. Treating it
  // as 0 would stop the batch after its first row.
  const struct {
    const char* name;
    const char* answer;
    std::optional<long long> remain;
    int quotaAnswers;
  } cases[] = {
      {"some left", "{\"remain\":3,\"success\":1}", 3, 0},
      {"none left", "{\"remain\":0,\"success\":1}", 0, 1},
      {"not told", "{\"success\":1}", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RowPorts ports = AsciiRow("http://site.test/a");
    ports.push = {c.answer, "200 OK"};
    UrlClaims claims;
    const RowReport report = Submit(ports, "http://site.test/a", claims);
    EXPECT_EQ(report.outcome, RowOutcome::kPushed);
    EXPECT_EQ(report.returned, Gbk(u8"提交成功"));
    EXPECT_EQ(report.remain, c.remain);
    EXPECT_EQ(ports.quotaAnswers, c.quotaAnswers);
    EXPECT_EQ(ports.logLines, std::vector<Text>{"http://site.test/a"});
    // The log line comes first: the end of the batch never races the row's record.
    if (c.quotaAnswers > 0) {
      EXPECT_EQ(ports.events.back(), "quota");
    }
  }
}

struct StopCase {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing and convert
  // to it.
  void (*arrange)(RowPorts&);
  std::optional<Text> column1;
  std::size_t sent;  // requests made before the row gave up
};

// After the stop a row starts no request, wherever it stood; it reads "未提交".
TEST(SubmitRow, AfterTheStopNoRequestStarts) {
  // In the second case the stop flag itself stays false: the kCancelled result alone has to end
  // the row. In the third the verdict is already in, so the first column is filled and one request
  // counted.
  const StopCase cases[] = {
      {"stopped before the row started", [](RowPorts& p) { p.stop = true; }, std::nullopt, 0},
      {"stopped while the other program held the URL", [](RowPorts& p) { p.hold = LogHold::kCancelled; },
       std::nullopt, 0},
      {"stopped while the validator answered", [](RowPorts& p) { p.stopAfterValidation = true; },
       Gbk(u8"校验通过"), 1},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    RowPorts ports = AsciiRow("http://site.test/a");
    c.arrange(ports);
    UrlClaims claims;
    const RowReport report = Submit(ports, "http://site.test/a", claims);
    EXPECT_EQ(report.outcome, RowOutcome::kNotSent);
    EXPECT_EQ(report.returned, Gbk(u8"未提交"));
    EXPECT_EQ(report.validation, c.column1);
    EXPECT_EQ(ports.sent.size(), c.sent);
    EXPECT_TRUE(ports.logLines.empty());
    EXPECT_EQ(claims.InFlight(), 0u);
    EXPECT_FALSE(claims.WasAccepted("http://site.test/a"));
  }
}

TEST(SubmitRow, ARowWaitingForTheSameUrlGivesUpAtTheStop) {
  RowPorts ports = AsciiRow("http://site.test/a");
  UrlClaims claims;
  // The first claim gets a flag of its own that stays false, so the stop raised below concerns
  // only the row under test.
  const std::atomic<bool> other{false};
  ASSERT_EQ(claims.Claim("http://site.test/a", other), ClaimResult::kClaimed);  // another row has it
  // Set before Submit because the test has a single thread. Nothing here gives the first claim
  // back, so the stop is the row's only way out of waiting for it.
  ports.stop = true;
  const RowReport report = Submit(ports, "http://site.test/a", claims);
  EXPECT_EQ(report.outcome, RowOutcome::kNotSent);
  EXPECT_TRUE(ports.sent.empty());
  // The log's hold is not even asked for while another row of this run has the URL.
  EXPECT_TRUE(ports.holds.empty());
  EXPECT_EQ(claims.InFlight(), 1u);  // still the other row's
}

}  // namespace
