// The fault matrix: each way a service can fail, at the validator (HTTPS, the only way
// the program reaches it) and at the push endpoint over HTTP and HTTPS, with the real
// program. For each fault a batch of two rows runs, the broken one and a fine one: the
// broken row's two cells say what failed, never "提交成功" without the success marker,
// the fine row still gets its own result, nothing waits past the time-outs and the
// request's deadline, the program's memory stays bounded, and success.txt holds exactly
// what the endpoint accepted. The rows that wait out a time-out or a deadline run as
// cases of their own, each in a lane of the peers of its own, beside the rest of the
// suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "PeersClient.h"
#include "ProgramDriver.h"
#include "TestLane.h"
#include "harness/TestSupport.h"

namespace {

using e2e::ProgramDriver;

// What column 2 reads when the validator gave no verdict (no answer, a status other
// than 200, a body that is no JSON array): told apart from a page found invalid.
const wchar_t* ValidatorFailureText() { return L"校验失败"; }

// The deadline of every exchange the worker makes (a silent phase fails it at 30 s).
constexpr DWORD kRequestDeadlineMs = 60000;
// How much more private memory the program may hold while a broken row runs than
// before it: far below the 50 MB body, far above one answer's buffers.
constexpr std::size_t kMemoryAllowance = 24u * 1024 * 1024;

enum class Service { kValidator, kPush };

// What a cell must hold.
struct Expect {
  enum Kind {
    kExact,           // exactly text
    kPrefix,          // starts with text
    kFailureVerdict,  // the validator-failure verdict of column 2 (see above)
  } kind;
  const wchar_t* text;
  [[nodiscard]] bool Matches(const std::wstring& cell) const {
    switch (kind) {
      case kExact:
        return cell == text;
      case kPrefix:
        return cell.rfind(text, 0) == 0;
      case kFailureVerdict:
        return cell == ValidatorFailureText();
    }
    return false;
  }
  [[nodiscard]] std::wstring Describe() const {
    switch (kind) {
      case kExact:
        return std::wstring(L"exactly ") + text;
      case kPrefix:
        return std::wstring(L"starting with ") + text;
      case kFailureVerdict:
        return ValidatorFailureText();
    }
    return {};
  }
};

Expect Exactly(const wchar_t* t) { return {Expect::kExact, t}; }
Expect StartsWith(const wchar_t* t) { return {Expect::kPrefix, t}; }
const Expect kVerdict{Expect::kFailureVerdict, L""};
const Expect kValid = Exactly(L"校验通过");

struct FaultRow {
  const char* fault;  // a fault of tests/peers/faults.js, or "refused": the service is down
  Service service;
  Expect column1;
  Expect column2;
  bool slow;  // waits for a time-out or the deadline
};

// The filler body the broken answers carry, as the list shows it.
#define FILLER_START L"{\"filler\":\"xxxxxxxx"

// What the list shows for each fault. An answer that came whole is shown as it came; an
// empty answer shows its status line; a failed exchange its numbered text. A body that
// ends before its Content-Length (cut, or closed early) is no answer but the read
// failure, as is a body past the worker's answer limit (it is not read on). Under Wine,
// WinHTTP takes a header block cut short as complete (an empty 200), a megabyte header
// line as any other, and a chunked body whose chunk size is no number as ended there
// (Windows fails that read instead); the part is no JSON array and has no success
// marker, so the row still fails. A good answer that trickles in a byte a second never
// times out a phase; the request's deadline ends it, as no answer (712).

const FaultRow kMatrix[] = {
    // The validator.
    {"refused", Service::kValidator, Exactly(L"711 发送请求失败!"), kVerdict, false},
    {"silence", Service::kValidator, Exactly(L"712 服务器未响应!"), kVerdict, true},
    {"closeMidHeaders", Service::kValidator, Exactly(L"200 OK"), kVerdict, false},
    {"closeMidBody", Service::kValidator, Exactly(L"713 读取数据失败!"), kVerdict, false},
    {"lengthLongerThanBody", Service::kValidator, Exactly(L"713 读取数据失败!"), kVerdict, false},
    {"answerCutShort", Service::kValidator, Exactly(L"713 读取数据失败!"), kVerdict, false},
    {"hugeHeaderLine", Service::kValidator, StartsWith(FILLER_START), kVerdict, false},
    {"hugeBody", Service::kValidator, Exactly(L"713 读取数据失败!"), kVerdict, false},
    {"badChunkSize", Service::kValidator, StartsWith(L"{\"fil"), kVerdict, false},
    {"redirectLoop", Service::kValidator, Exactly(L"712 服务器未响应!"), kVerdict, false},
    {"serverError", Service::kValidator, Exactly(L"<html><body><h1>503 Service Unavailable</h1></body></html>"),
     kVerdict, false},
    {"notUtf8", Service::kValidator, StartsWith(L"{\"m\":\""), kVerdict, false},
    {"empty200", Service::kValidator, Exactly(L"200 OK"), kVerdict, false},
    {"trickle", Service::kValidator, Exactly(L"712 服务器未响应!"), kVerdict, true},
    // The push endpoint: the page passed, the push failed.
    {"refused", Service::kPush, kValid, Exactly(L"711 发送请求失败!"), false},
    {"silence", Service::kPush, kValid, Exactly(L"712 服务器未响应!"), true},
    {"closeMidHeaders", Service::kPush, kValid, Exactly(L"200 OK"), false},
    {"closeMidBody", Service::kPush, kValid, Exactly(L"713 读取数据失败!"), false},
    {"lengthLongerThanBody", Service::kPush, kValid, Exactly(L"713 读取数据失败!"), false},
    {"answerCutShort", Service::kPush, kValid, Exactly(L"713 读取数据失败!"), false},
    {"hugeHeaderLine", Service::kPush, kValid, StartsWith(FILLER_START), false},
    {"hugeBody", Service::kPush, kValid, Exactly(L"713 读取数据失败!"), false},
    {"badChunkSize", Service::kPush, kValid, StartsWith(L"{\"fil"), false},
    {"redirectLoop", Service::kPush, kValid, Exactly(L"712 服务器未响应!"), false},
    {"serverError", Service::kPush, kValid, Exactly(L"<html><body><h1>503 Service Unavailable</h1></body></html>"),
     false},
    {"notUtf8", Service::kPush, kValid, StartsWith(L"{\"m\":\""), false},
    {"empty200", Service::kPush, kValid, Exactly(L"200 OK"), false},
    {"trickle", Service::kPush, kValid, Exactly(L"712 服务器未响应!"), true},
};

std::string Narrow(const std::wstring& w) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring WideOf(const std::string& s) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

struct Route {
  const char* name;
  Service service;
  const wchar_t* endpoint;
  bool slowRows;  // the rows that wait out a time-out, else the others
};

constexpr wchar_t kTlsEndpoint[] =
    L"https://push.quenlo.test:18203/urls?site=http://site.quenlo.test:18201&token=quenlo-token";

const Route kRoutes[] = {
    {"ValidatorOverHttps", Service::kValidator, e2e::kEndpointW, false},
    {"PushOverHttp", Service::kPush, e2e::kEndpointW, false},
    {"PushOverHttps", Service::kPush, kTlsEndpoint, false},
};

const Route kTimeOutRoutes[] = {
    {"ValidatorOverHttps", Service::kValidator, e2e::kEndpointW, true},
    {"PushOverHttp", Service::kPush, e2e::kEndpointW, true},
    {"PushOverHttps", Service::kPush, kTlsEndpoint, true},
};

class FaultMatrix : public testing::TestWithParam<Route> {};

TEST_P(FaultMatrix, EveryFaultShowsAFailureAndTheBatchGoesOn) {
  const Route& route = GetParam();
  e2e::PeersClient peers = route.slowRows ? e2e::PeersClient(e2e::LaneOfThisTest()) : e2e::PeersClient();
  ASSERT_TRUE(peers.Reset()) << "the test peers do not answer";
  testsupport::TempDir dir(L"faults");
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"success.txt"), ""));
  ProgramDriver program(dir.path());
  ASSERT_TRUE(program.ready()) << "window or controls not found";
  program.SetEndpoint(route.endpoint);
  const char* serviceKey = route.service == Service::kValidator ? "validator" : "push";

  std::string accepted;
  int acceptedToday = 0;  // the summaries end with the ledger's count of the folder's day
  int n = 0;
  for (const FaultRow& row : kMatrix) {
    if (row.service != route.service) continue;
    ++n;
    if (row.slow != route.slowRows) continue;
    SCOPED_TRACE(row.fault);
    const bool refused = std::string(row.fault) == "refused";
    const std::string setting = refused ? "\"mode\":\"down\"" : std::string("\"fault\":\"") + row.fault + "\"";
    ASSERT_TRUE(peers.Configure(std::string("{\"") + serviceKey + "\":{" + setting + "}}"));
    const std::string broken = peers.Site("/fault/" + std::to_string(n) + ".html");
    const std::string fine = peers.Site("/fine/" + std::to_string(n) + ".html");
    const std::string name = std::string(route.name) + "-" + std::to_string(n);
    ASSERT_TRUE(peers.PutSitemap(name, e2e::SitemapOf({broken, fine})));
    ASSERT_EQ(program.FetchSitemap(WideOf(peers.SitemapAddress(name))), 2);

    const std::size_t before = program.PrivateBytes();
    ASSERT_GT(before, 0u) << "the program's memory cannot be read";
    std::size_t peak = before;
    const DWORD started = ::GetTickCount();
    program.PressStart();
    // Only the broken exchange waits: for a silent phase's time-out, or the deadline.
    const DWORD limit = (row.slow ? kRequestDeadlineMs : 0) + 20000;
    // The batch has ended when its summary box shows.
    const std::size_t summariesBefore = program.Summaries().size();
    const bool finished = program.WaitUntil(
        [&] {
          peak = std::max(peak, program.PrivateBytes());
          return program.Summaries().size() > summariesBefore;
        },
        limit);
    const DWORD took = ::GetTickCount() - started;
    const std::wstring c1 = program.Cell(0, 1), c2 = program.Cell(0, 2);
    std::printf("[ matrix   ] %-18s %-9s %-20s | %s | %s | +%u KB | %.1f s\n", route.name, serviceKey, row.fault,
                Narrow(c1.substr(0, 60)).c_str(), Narrow(c2.substr(0, 60)).c_str(),
                static_cast<unsigned>((peak - before) / 1024), took / 1000.0);
    ASSERT_TRUE(finished) << "the batch did not end within the time-outs and the deadline";

    EXPECT_TRUE(row.column1.Matches(c1)) << Narrow(c1.substr(0, 200)) << " is not " << Narrow(row.column1.Describe());
    EXPECT_TRUE(row.column2.Matches(c2)) << Narrow(c2.substr(0, 200)) << " is not " << Narrow(row.column2.Describe());
    EXPECT_NE(c2, L"提交成功");
    EXPECT_LT(peak - before, kMemoryAllowance) << "private memory grew by " << (peak - before) / 1024 << " KB";

    // The batch went on: the fine row got its own result (the service being down, its
    // failure too), and the summary counts the broken row as failed, never as pushed.
    if (!refused) ++acceptedToday;
    EXPECT_EQ(program.Summaries().back(),
              (refused ? L"批量提交结束：提交成功 0 条，重复提交 0 条，校验不通过 0 条，失败 2 条，未提交 0 条"
                       : L"批量提交结束：提交成功 1 条，重复提交 0 条，校验不通过 0 条，失败 1 条，未提交 0 条") +
                  std::wstring(L"，今日共提交成功 ") + std::to_wstring(acceptedToday) + L" 条");
    if (refused) {
      EXPECT_EQ(program.Cell(1, 1) == L"校验通过", route.service == Service::kPush);
      EXPECT_NE(program.Cell(1, 2), L"提交成功");
    } else {
      EXPECT_EQ(program.Cell(1, 1), L"校验通过");
      EXPECT_EQ(program.Cell(1, 2), L"提交成功");
      accepted += fine + "\r\n";
    }
    ASSERT_TRUE(peers.Reset());
  }
  ASSERT_TRUE(program.Close());
  EXPECT_EQ(testsupport::ReadBytes(dir.File(L"success.txt")), accepted);
}

const auto kRouteName = [](const testing::TestParamInfo<Route>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Routes, FaultMatrix, testing::ValuesIn(kRoutes), kRouteName);
INSTANTIATE_TEST_SUITE_P(TimeOuts, FaultMatrix, testing::ValuesIn(kTimeOutRoutes), kRouteName);

}  // namespace
