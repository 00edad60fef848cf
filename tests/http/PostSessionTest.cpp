// The POST verb against the real local peers: what goes on the wire for each content
// type, the status, body and headers that come back, the answer's limits in bytes and in
// time, and the caller's messages left alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "Peers.h"
#include "harness/TestSupport.h"
#include "http/DefaultHeaderBlock.h"
#include "http/FailureTexts.h"
#include "http/HttpRequest.h"
#include "http/Verbs.h"

namespace {

std::string Url(const char* base, std::string_view path) { return std::string(base) + std::string(path); }
std::string BodyOf(const http::PostAnswer& a) { return std::string(a.body.begin(), a.body.end()); }

// The program's limits; the request views url and body, which outlive it.
http::PostRequest Request(std::string_view url, std::string_view body) {
  http::PostRequest request;
  request.url = url;
  request.body = body;
  request.maxAnswerBytes = 1 << 20;
  request.deadline = std::chrono::seconds(60);
  request.silentPhaseLimit = std::chrono::seconds(30);
  return request;
}

// The header block of HttpRequest, with the request's content type in its line.
TEST(PostSessionWire, SendsTheDefaultBlockWithTheContentType) {
  const std::string formLine = "Content-Type: application/x-www-form-urlencoded\r\n";
  const std::string form = httptest::kDefaultBlock;
  const std::string json =
      std::string(form).replace(form.find(formLine), formLine.size(), "Content-Type: application/json; charset=utf-8\r\n");
  struct Case {
    const char* base;
    const char* path;
    std::string_view contentType;
    std::string body;
    std::string sent;
  };
  const Case cases[] = {
      {peers::kHttp, "/post/form", http::kFormContentType, "url=http%3A%2F%2Fa%2F", form},
      {peers::kHttps, "/post/form-tls", http::kFormContentType, "http://a/1\nhttp://a/2", form},
      {peers::kHttp, "/post/json", "application/json; charset=utf-8", "{\"host\":\"a\",\"urlList\":[\"x\"]}", json},
  };
  http::PostSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = Url(c.base, c.path);
    http::PostRequest request = Request(url, c.body);
    request.contentType = c.contentType;
    const http::PostAnswer answer = session.Post(request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.statusText, "200 OK");
    EXPECT_EQ(BodyOf(answer), c.body);  // the peer echoes what it got
    const peers::Recorded sent = peers::Lookup(c.path);
    ASSERT_TRUE(sent.found);
    EXPECT_EQ(sent.requestLine, std::string("POST ") + c.path + " HTTP/1.1");
    EXPECT_EQ(peers::CallerHeaders(sent.headers), c.sent) << sent.headers;
    EXPECT_EQ(sent.body, c.body);
  }
}

TEST(PostSessionAnswer, HandsBackTheStatusAndTheHeadersAskedFor) {
  http::PostSession session;
  const std::string_view wanted[] = {"retry-after", "X-Missing", "Content-Type"};
  const std::string url = Url(peers::kHttp, "/headers?h=Retry-After:%20120&h=Content-Type:%20application/json");
  http::PostRequest request = Request(url, "{}");
  request.headersWanted = wanted;
  const http::PostAnswer answer = session.Post(request);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(BodyOf(answer), "headers");
  EXPECT_EQ(answer.headers, (std::vector<Text>{"120", "", "application/json"}));

  const std::string tooMany = Url(peers::kHttp, "/status/429");
  const http::PostAnswer refused = session.Post(Request(tooMany, "{}"));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.statusText, "429 Too Many Requests");
  EXPECT_EQ(BodyOf(refused), "status 429");
  EXPECT_TRUE(refused.headers.empty());
}

// An answer of the limit is read whole; one a byte longer is not read on, and nothing of
// it comes back.
TEST(PostSessionAnswer, KeepsToTheAnswerLimit) {
  http::PostSession session;
  for (const char* base : {peers::kHttp, peers::kHttps}) {
    SCOPED_TRACE(base);
    const std::string url = Url(base, "/big?n=4096");
    http::PostRequest exact = Request(url, "x");
    exact.maxAnswerBytes = 4096;
    const http::PostAnswer whole = session.Post(exact);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(BodyOf(whole), std::string(4096, 'x'));

    http::PostRequest over = exact;
    over.maxAnswerBytes = 4095;
    const http::PostAnswer cut = session.Post(over);
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.statusText, http::kFailRead);
    EXPECT_TRUE(cut.body.empty());
  }
}

// Trickled from its status line, the answer never came (712); trickled in its body, it
// could not be read (713): either way at the deadline, and the session's next POST goes
// out as usual. A server that never answers fails at the silent-phase limit.
TEST(PostSessionAnswer, EndsAtItsDeadlines) {
  struct Case {
    std::string url;
    std::chrono::seconds deadline, silent;
    std::string_view status;
  };
  const Case cases[] = {
      {Url(peers::kTrickle, "/"), std::chrono::seconds(3), std::chrono::seconds(30), http::kFailNoResponse},
      {Url(peers::kTrickle, "/body"), std::chrono::seconds(3), std::chrono::seconds(30), http::kFailRead},
      {Url(peers::kSilent, "/"), std::chrono::seconds(60), std::chrono::seconds(3), http::kFailNoResponse},
  };
  http::PostSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    http::PostRequest request = Request(c.url, "x");
    request.deadline = c.deadline;
    request.silentPhaseLimit = c.silent;
    const auto started = std::chrono::steady_clock::now();
    const http::PostAnswer answer = session.Post(request);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.statusText, c.status) << testsupport::Utf8(answer.statusText);
    EXPECT_TRUE(answer.body.empty());
    const std::chrono::seconds limit = std::min(c.deadline, c.silent);
    EXPECT_GE(took, limit - std::chrono::milliseconds(100));
    EXPECT_LT(took, limit + std::chrono::seconds(3));  // the peers answer after 8 s or never
    const std::string after = Url(peers::kHttp, "/post/after-deadline");
    const http::PostAnswer next = session.Post(Request(after, "next"));
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(BodyOf(next), "next");
  }
}

// A window's message posted before a request is still queued after it: neither the
// verb nor the general client dispatches the calling thread's messages.
constexpr UINT kProbeMessage = WM_APP + 7;
int g_dispatched = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbeMessage) {
    ++g_dispatched;
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(PostSessionThreads, LeavesTheCallersMessagesQueued) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuenloPostMessageProbe";
  ::RegisterClassW(&windowClass);
  const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  struct Call {
    const char* name;
    void (*post)();
  };
  const Call calls[] = {
      {"PostSession", [] {
         http::PostSession session;
         const std::string url = Url(peers::kHttp, "/post/messages");
         (void)session.Post(Request(url, "x"));
       }},
      {"PostSession, failed", [] {
         http::PostSession session;
         const std::string url = Url(peers::kRefused, "/");
         (void)session.Post(Request(url, "x"));
       }},
      {"HttpRequest", [] { (void)http::HttpRequest(Url(peers::kHttp, "/post/messages"), http::kMethodPost, "x"); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    g_dispatched = 0;
    ASSERT_TRUE(::PostMessageW(window, kProbeMessage, 0, 0));
    c.post();
    EXPECT_EQ(g_dispatched, 0);
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, window, kProbeMessage, kProbeMessage, PM_REMOVE));
    ::DispatchMessageW(&msg);
    EXPECT_EQ(g_dispatched, 1);
  }
  ::DestroyWindow(window);
}

}  // namespace
