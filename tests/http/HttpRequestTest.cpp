// HttpRequest against the real local peers: what goes on the wire, what comes back,
// and the numbered failures.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Peers.h"
#include "harness/OneProcessor.h"
#include "harness/TestSupport.h"
#include "http/DefaultHeaderBlock.h"
#include "http/FailureTexts.h"
#include "http/HttpRequest.h"
#include "http/HttpSession.h"

namespace {

using http::HttpOptions;
using http::HttpRequest;
using testsupport::Gbk;

// Sends real requests with HttpRequest to local peers and checks both ends of the exchange. A test
// fills an HttpOptions, makes the call, then reads the returned text and the outputs in the same
// options; peers::Lookup gives what the peer recorded under a path. Since the options carry both
// inputs and outputs, the tests use a fresh object for each call. The later groups cover logins,
// the proxy, failures that have to leave the caller's outputs alone, and calls on several threads.
std::string Url(const char* base, std::string_view path) { return std::string(base) + std::string(path); }
// Makes the optional hold a value, which counts as supplying cookies even when the text is empty.
HttpOptions WithCookies(std::string_view cookies) {
  HttpOptions options;
  options.cookies = Text(cookies);
  return options;
}

// The body as it was received, while HttpRequest returns the text after any charset conversion.
std::string BodyOf(const HttpOptions& o) { return std::string(o.responseBytes.begin(), o.responseBytes.end()); }

using httptest::kDefaultBlock;

TEST(HttpRequestWire, SendsExactlyTheHeaderBlock) {
  struct Case {
    const char* path;
    Text extraHeaders;
    std::optional<Text> cookies;
    std::string sent;
  };
  // The expected text is compared whole, so order and spelling count: the caller's lines first,
  // then the defaults, then the cookies. Absent and empty cookies both send no Cookie line.
  const Case cases[] = {
      {"/wire/defaults", "", std::nullopt, kDefaultBlock},
      {"/wire/ua", "user-agent: X", std::nullopt,
       "user-agent: X\r\nAccept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n"},
      // Both Content-Type lines reach WinHTTP, which keeps one header per name: the
      // later, default line replaces the caller's lower-case one on the wire.
      {"/wire/ct", "content-type: text/plain", std::nullopt, kDefaultBlock},
      {"/wire/cookies", "", Text("a=1; b=2"), std::string(kDefaultBlock) + "Cookie: a=1; b=2\r\n"},
      {"/wire/empty-cookies", "", Text(""), kDefaultBlock},
      {"/wire/two", "X-One: 1\r\nX-Two: 2", std::nullopt, std::string("X-One: 1\r\nX-Two: 2\r\n") + kDefaultBlock},
  };
  for (const auto& c : cases) {
    HttpOptions options;
    options.extraHeaders = c.extraHeaders;
    options.cookies = c.cookies;
    HttpRequest(Url(peers::kHttp, c.path), http::kMethodGet, {}, options);
    EXPECT_EQ(options.statusText, "200 OK") << c.path;
    // The record is found by path, so each case has a path of its own and cannot pick up another
    // case's request.
    const peers::Recorded sent = peers::Lookup(c.path);
    ASSERT_TRUE(sent.found) << c.path;
    EXPECT_EQ(peers::CallerHeaders(sent.headers), c.sent) << c.path << "\n" << sent.headers;
  }
}

TEST(HttpRequestWire, RequestsTheObjectPath) {
  struct Case {
    std::string url;
    const char* recordedAs;
  };
  // An address without a path asks for "/".
  const Case cases[] = {
      {peers::kHttp, "/"},
      {Url(peers::kHttp, "/a/b?x=1&y=2"), "/a/b?x=1&y=2"},
      {Url(peers::kHttp, "?only=query"), "/"},  // no path: the query is dropped
  };
  for (const auto& c : cases) {
    HttpOptions options;
    // Two of the cases are recorded as "/", so the path does not tell them apart. The address in
    // the body proves that the record belongs to this request and not to the earlier one.
    HttpRequest(c.url, http::kMethodPut, "marker " + c.url, options);
    EXPECT_EQ(options.statusText, "200 OK") << c.url;
    const peers::Recorded sent = peers::Lookup(c.recordedAs);
    EXPECT_EQ(sent.requestLine, std::string("PUT ") + c.recordedAs + " HTTP/1.1");
    EXPECT_EQ(sent.body, "marker " + c.url);
  }
}

TEST(HttpRequestWire, ConnectsToPort8443OverTls) {
  HttpOptions options;
  const Text page = HttpRequest(Url(peers::kHttps8443, "/tls/8443"), http::kMethodGet, {}, options);
  EXPECT_EQ(options.statusText, "200 OK");
  EXPECT_EQ(page, "hello");
  const peers::Recorded sent = peers::Lookup("/tls/8443");
  // The Host header names the port because 8443 is not the default port of HTTPS.
  EXPECT_NE(sent.headers.find("Host: site.quenlo.test:8443\r\n"), std::string::npos) << sent.headers;
}

TEST(HttpRequestWire, ChoosesTheVerb) {
  struct Case {
    int method;
    const char* verb;
  };
  // Numbers outside 0 to 3 fall back to GET, on either side of the range. The number is also part
  // of the path, which keeps the records apart.
  const Case cases[] = {{0, "GET"}, {1, "POST"}, {2, "HEAD"}, {3, "PUT"}, {7, "GET"}, {-1, "GET"}};
  for (const auto& c : cases) {
    const std::string path = "/verb/" + std::to_string(c.method);
    HttpOptions options;
    HttpRequest(Url(peers::kHttp, path), c.method, {}, options);
    EXPECT_EQ(options.statusText, "200 OK");
    EXPECT_EQ(peers::Lookup(path).requestLine, std::string(c.verb) + " " + path + " HTTP/1.1");
    // An answer to HEAD has no body, so no bytes may be reported even though the call succeeded.
    if (c.method == http::kMethodHead) {
      EXPECT_TRUE(options.responseBytes.empty());
    }
  }
}

TEST(HttpRequestWire, SendsTheBodyBytesUnchanged) {
  // The three bytes at the end include a control character and a lone 0xFE, which would not
  // survive a conversion of the body as text.
  const Text body = Gbk(u8"url=http://站点/页?a=1&b=中文") + "\x01\x7F\xFE";
  HttpOptions options;
  const Text answer = HttpRequest(Url(peers::kHttp, "/body/raw"), http::kMethodPost, body, options);
  EXPECT_EQ(answer, body);  // the peer echoes what it got
  const peers::Recorded sent = peers::Lookup("/body/raw");
  EXPECT_EQ(sent.body, body);
  // The length counts bytes, not characters: the GBK text has 29 and the three extra bytes make it
  // 32.
  EXPECT_NE(sent.headers.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
}

TEST(HttpRequestWire, SendsAnEmptyBodyWithLengthZero) {
  HttpOptions options;
  HttpRequest(Url(peers::kHttp, "/body/empty"), http::kMethodPost, {}, options);
  const peers::Recorded sent = peers::Lookup("/body/empty");
  EXPECT_EQ(sent.body, "");
  // A POST without a body still states its length, so the peer knows that nothing follows.
  EXPECT_NE(sent.headers.find("Content-Length: 0\r\n"), std::string::npos) << sent.headers;
}

// The form without options gives back no status, so the echoed body and the peer's record are what
// show success.
TEST(HttpRequestWire, SimpleFormPostsAndDropsTheOutputs) {
  EXPECT_EQ(HttpRequest(Url(peers::kHttp, "/simple"), http::kMethodPost, "url=abc"), "url=abc");
  EXPECT_EQ(HttpRequest(Url(peers::kHttps, "/simple-tls"), http::kMethodPost, "x"), "x");
  EXPECT_EQ(peers::Lookup("/simple").requestLine, "POST /simple HTTP/1.1");
}

TEST(HttpRequestAnswer, ReportsStatusHeadersAndBody) {
  HttpOptions options;
  options.responseBytes = {1, 2, 3};
  const Text page = HttpRequest(Url(peers::kHttp, "/status/404"), http::kMethodGet, {}, options);
  EXPECT_EQ(options.statusText, "404 Not Found");
  EXPECT_EQ(options.statusCode, 404);
  EXPECT_EQ(page, "status 404");
  EXPECT_EQ(BodyOf(options), "status 404");
  EXPECT_EQ(options.responseHeaders.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << options.responseHeaders;
  EXPECT_EQ(options.responseHeaders.substr(options.responseHeaders.size() - 4), "\r\n\r\n");
}

TEST(HttpRequestAnswer, ReadsALongBodyWhole) {
  HttpOptions options;
  // A TLS record carries at most 16384 bytes, so this body needs at least 19 of them and the
  // reading has to go on until the end.
  HttpRequest(Url(peers::kHttps, "/big?n=300000"), http::kMethodGet, {}, options);
  EXPECT_EQ(options.responseBytes.size(), 300000u);
  EXPECT_EQ(BodyOf(options), std::string(300000, 'x'));
}

// A body past the caller's limit is not read on: the call fails with the read failure
// and returns nothing, and the outputs after the body keep the caller's values. A body
// of exactly the limit is read whole.
TEST(HttpRequestAnswer, StopsReadingABodyPastTheLimit) {
  for (const char* base : {peers::kHttp, peers::kHttps}) {
    HttpOptions over;
    // One byte below the size of the body; together with the exact limit further down, this tests
    // both sides of the boundary, over plain HTTP and TLS.
    over.maxBodyBytes = 299999;
    over.responseHeaders = "kept";
    EXPECT_EQ(HttpRequest(Url(base, "/big?n=300000"), http::kMethodGet, {}, over), "") << base;
    EXPECT_EQ(over.statusText, http::kFailRead);
    EXPECT_EQ(over.responseHeaders, "kept");
    EXPECT_TRUE(over.responseBytes.empty());

    HttpOptions exact;
    exact.maxBodyBytes = 300000;
    EXPECT_EQ(HttpRequest(Url(base, "/big?n=300000"), http::kMethodGet, {}, exact), std::string(300000, 'x'));
    EXPECT_EQ(exact.statusText, "200 OK");
  }
}

TEST(HttpRequestAnswer, RunsTheHeaderStage) {
  // Each h parameter makes the peer answer with one header line, in this order; %20 stands for a
  // blank.
  const std::string path =
      "/headers?h=set-cookie:%20a=1;%20path=/&h=Set-Cookie:%20b=2&h=Location:%20/next&h=X-Set-Cookie-Info:%20v";
  HttpOptions options;
  options.cookies.emplace("a=0; z=9");
  HttpRequest(Url(peers::kHttp, path), http::kMethodGet, {}, options);
  EXPECT_EQ(options.statusText, "200 OK");
  EXPECT_EQ(options.redirectLocation, "/next");
  // The stage collects "a=1; b=2; X-Set-Cookie-Info: v", and the merge with the supplied cookies
  // then removes the blanks, even the one inside the last entry.
  EXPECT_EQ(options.returnedCookies, "a=1;b=2;X-Set-Cookie-Info:v");
  // a=0 becomes a=1 in its place, z stays, and b is added at the end. The X-Set-Cookie-Info entry
  // has no "=", so the merge drops it.
  EXPECT_EQ(options.cookies.value_or("(omitted)"), "a=1;z=9;b=2;");
  EXPECT_NE(options.responseHeaders.find("\r\nSet-Cookie: a=1; path=/\r\n"), std::string::npos)
      << options.responseHeaders;

  // The same answer without supplied cookies: no merge runs, the optional stays empty and the
  // blanks remain.
  HttpOptions omitted;
  omitted.returnedCookies = "";
  HttpRequest(Url(peers::kHttp, path), http::kMethodGet, {}, omitted);
  EXPECT_FALSE(omitted.cookies.has_value());
  EXPECT_EQ(omitted.returnedCookies, "a=1; b=2; X-Set-Cookie-Info: v");
}

// Supplying cookies switches on the revocation check as well (the option value that
// keeps WinHTTP's cookies on is also the revocation flag): a certificate that names
// its revocation list passes, one that names none then fails, and passes without cookies.
TEST(HttpRequestAnswer, SuppliedCookiesAlsoCheckRevocation) {
  HttpOptions checked = WithCookies("s=1");
  HttpRequest(Url(peers::kRevocableCert, "/headers?h=Set-Cookie:%20t=2"), http::kMethodGet, {}, checked);
  EXPECT_EQ(checked.statusText, "200 OK");
  EXPECT_EQ(checked.cookies.value_or("(omitted)"), "s=1;t=2;");

  HttpOptions unknown = WithCookies("s=1");
  EXPECT_EQ(HttpRequest(Url(peers::kHttps, "/no-revocation-info"), http::kMethodGet, {}, unknown), "");
  EXPECT_EQ(unknown.statusText, http::kFailSend);

  HttpOptions unchecked;
  EXPECT_EQ(HttpRequest(Url(peers::kHttps, "/no-revocation-info"), http::kMethodGet, {}, unchecked), "hello");
  EXPECT_EQ(unchecked.statusText, "200 OK");
}

TEST(HttpRequestAnswer, FollowsRedirectsUnlessDisabled) {
  HttpOptions follow;
  EXPECT_EQ(HttpRequest(Url(peers::kHttp, "/redirect?to=/final"), http::kMethodGet, {}, follow), "final page");
  EXPECT_EQ(follow.statusText, "200 OK");

  // With redirects disabled the 302 itself is the answer, and its target is reported for the
  // caller to follow. Otherwise the status and the page are those of the final address.
  HttpOptions stay;
  stay.disableRedirects = true;
  EXPECT_EQ(HttpRequest(Url(peers::kHttp, "/redirect?to=/final"), http::kMethodGet, {}, stay), "moved");
  EXPECT_EQ(stay.statusText, "302 Found");
  EXPECT_EQ(stay.redirectLocation, "/final");
}

TEST(HttpRequestAnswer, DecodesDeclaredPageCharsets) {
  struct Case {
    std::string body;
    Text text;
  };
  const std::string utf8Page(reinterpret_cast<const char*>(u8"<head><meta charset=\"utf-8\"></head>中文"));
  // The result is GBK whatever the page declares: the Big5 bytes A4 A4 A4 E5 come back as the GBK
  // form of the same two characters. Pages declared as gb2312 or gbk, and a body that declares
  // nothing, pass unchanged.
  const Case cases[] = {
      {utf8Page, Gbk(u8"<head><meta charset=\"utf-8\"></head>中文")},
      {"<meta charset=big5>\xA4\xA4\xA4\xE5", Gbk(u8"<meta charset=big5>中文")},
      {Gbk(u8"<meta content=\"text/html; charset=gb2312\">中文"), Gbk(u8"<meta content=\"text/html; charset=gb2312\">中文")},
      {Gbk(u8"<meta charset=gbk>中文"), Gbk(u8"<meta charset=gbk>中文")},
      {"[]", "[]"},
  };
  for (const auto& c : cases) {
    HttpOptions options;
    // The page travels as hex digits in the address, so the peer can answer with exactly these
    // bytes.
    const Text page = HttpRequest(Url(peers::kHttp, "/bytes?hex=" + peers::Hex(c.body)), http::kMethodGet, {}, options);
    EXPECT_EQ(page, c.text) << testsupport::Utf8(c.text);
    EXPECT_EQ(BodyOf(options), c.body);  // the raw body stays
  }
}

TEST(HttpRequestAuth, SendsBasicCredentialsToAChallengingServer) {
  HttpOptions options;
  options.userName = "quenlo";
  options.password = "s3cret";
  EXPECT_EQ(HttpRequest(Url(peers::kHttp, "/auth"), http::kMethodGet, {}, options), "welcome");
  EXPECT_EQ(options.statusText, "200 OK");

  // A missing or wrong password ends with the server's own 401 as the status, not with one of the
  // numbered failure texts, because an answer did arrive.
  HttpOptions noPassword;
  noPassword.userName = "quenlo";
  HttpRequest(Url(peers::kHttp, "/auth"), http::kMethodGet, {}, noPassword);
  EXPECT_EQ(noPassword.statusText, "401 Unauthorized");

  HttpOptions wrong;
  wrong.userName = "quenlo";
  wrong.password = "guess";
  HttpRequest(Url(peers::kHttp, "/auth"), http::kMethodGet, {}, wrong);
  EXPECT_EQ(wrong.statusText, "401 Unauthorized");
}

TEST(HttpRequestProxy, TunnelsTlsThroughTheProxyAsGiven) {
  HttpOptions options;
  options.proxy = peers::kProxy;
  EXPECT_EQ(HttpRequest(Url(peers::kHttps, "/proxied/tls"), http::kMethodGet, {}, options), "hello");
  EXPECT_EQ(options.statusText, "200 OK");
  // For HTTPS the proxy is asked to open a tunnel to the host and port; the request inside it is
  // recorded separately under its own path, which the last check looks up.
  const peers::Recorded connect = peers::Lookup("CONNECT site.quenlo.test:18001", true);
  EXPECT_EQ(connect.requestLine, "CONNECT site.quenlo.test:18001 HTTP/1.1");
  EXPECT_TRUE(peers::Lookup("/proxied/tls").found);
}

// Checks that a request with proxy credentials set goes through; what the proxy receives of them
// is not compared.
TEST(HttpRequestProxy, ProxyCredentialsAreAccepted) {
  HttpOptions options;
  options.proxy = peers::kProxy;
  options.proxyUser = "agent";
  options.proxyPassword = "pr0xy";
  EXPECT_EQ(HttpRequest(Url(peers::kHttps, "/proxied/with-credentials"), http::kMethodGet, {}, options), "hello");
  EXPECT_EQ(options.statusText, "200 OK");
}

TEST(HttpRequestFailure, WritesTheNumberedTexts) {
  struct Case {
    std::string url;
    std::string_view status;
  };
  // An address without a scheme, or with one other than HTTP, fails before any connection. A
  // refused connection and a bad certificate share the send failure, because connecting and the
  // TLS handshake are part of sending. A peer that hangs up after that gives the failure for a
  // missing response.
  const Case cases[] = {
      {"ftp://127.0.0.1/file", http::kFailCrackUrl},
      {"127.0.0.1:18000/no-scheme", http::kFailCrackUrl},
      {Url(peers::kRefused, "/"), http::kFailSend},
      {Url(peers::kHangUp, "/"), http::kFailNoResponse},
      {Url(peers::kExpiredCert, "/"), http::kFailSend},
      {Url(peers::kWrongNameCert, "/"), http::kFailSend},
      {Url(peers::kSelfSignedCert, "/"), http::kFailSend},
  };
  for (const auto& c : cases) {
    HttpOptions options;
    // Every output gets a recognisable value first, so the checks below prove that a failed call
    // writes the status text and leaves the rest alone.
    options.responseHeaders = "caller headers";
    options.responseBytes = {9, 9};
    options.returnedCookies = "caller cookies";
    options.redirectLocation = "caller location";
    options.cookies.emplace("c=1");
    EXPECT_EQ(HttpRequest(c.url, http::kMethodGet, {}, options), "") << c.url;
    EXPECT_EQ(options.statusText, c.status) << c.url << ": " << testsupport::Utf8(options.statusText);
    EXPECT_EQ(options.responseHeaders, "caller headers");
    EXPECT_EQ(options.responseBytes, (ByteBlock{9, 9}));
    EXPECT_EQ(options.returnedCookies, "caller cookies");
    EXPECT_EQ(options.redirectLocation, "caller location");
    // The cookies stay exactly as supplied; a merge would have added a ";" at the end.
    EXPECT_EQ(options.cookies.value_or("(omitted)"), "c=1");
  }
}

// The peer answers 8 s after the request: a 2 s time-out gives up before the answer,
// while the 30 s default (time-out 0) waits for it.
TEST(HttpRequestFailure, TimesOutBeforeALateAnswer) {
  HttpOptions shortWait;
  shortWait.timeoutSeconds = 2;
  EXPECT_EQ(HttpRequest(Url(peers::kSilent, "/"), http::kMethodGet, {}, shortWait), "");
  // Running out of time gives the same text as a peer that hangs up, so the status does not tell
  // the two apart.
  EXPECT_EQ(shortWait.statusText, http::kFailNoResponse);

  HttpOptions defaultWait;
  defaultWait.timeoutSeconds = 0;
  EXPECT_EQ(HttpRequest(Url(peers::kSilent, "/"), http::kMethodGet, {}, defaultWait), "late");
  EXPECT_EQ(defaultWait.statusText, "200 OK");
}

// A body that ends before the length its headers promise (cut, closed early, or stalled
// until the time-out) is a read failure: nothing of it is taken, and the status line
// does not take the failure's place. A body that came whole, and an answer to HEAD
// (which promises a length and carries no body), are read as usual.
TEST(HttpRequestFailure, ABodyCutShortIsAReadFailure) {
  for (const char* path : {"/", "/ends", "/stalls"}) {
    HttpOptions options;
    // Bounds the wait on the path that stalls; without it the call would take the much longer
    // default.
    options.timeoutSeconds = 2;
    options.responseHeaders = "caller headers";
    options.responseBytes = {9, 9};
    EXPECT_EQ(HttpRequest(Url(peers::kCutBody, path), http::kMethodGet, {}, options), "") << path;
    EXPECT_EQ(options.statusText, http::kFailRead) << path << ": " << testsupport::Utf8(options.statusText);
    // The response headers did arrive here, yet they are not handed over: outputs are written
    // after the body has been read whole.
    EXPECT_EQ(options.responseHeaders, "caller headers") << path;
    EXPECT_EQ(options.responseBytes, (ByteBlock{9, 9})) << path;
  }
  HttpOptions whole;
  EXPECT_EQ(HttpRequest(Url(peers::kCutBody, "/whole"), http::kMethodGet, {}, whole), std::string(100, 'y'));
  EXPECT_EQ(whole.statusText, "200 OK");
  HttpOptions head;
  EXPECT_EQ(HttpRequest(Url(peers::kCutBody, "/head"), http::kMethodHead, {}, head), "");
  EXPECT_EQ(head.statusText, "200 OK");
}

// A good answer sent a byte every 500 ms, for ever: each byte comes within the phase's
// time-out, so only the deadline of the whole request ends the call, at that deadline.
// Trickled from its status line, the answer never came (712); trickled in its body, it
// could not be read (713). Neither holds up the next request of a kept session.
TEST(HttpRequestFailure, ATrickleEndsAtTheDeadline) {
  struct Case {
    const char* path;
    std::string_view status;
  };
  const Case cases[] = {{"/", http::kFailNoResponse}, {"/body", http::kFailRead}};
  http::HttpSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpOptions options;
    options.deadlineSeconds = 3;
    options.responseHeaders = "caller headers";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(session.Request(Url(peers::kTrickle, c.path), http::kMethodGet, {}, options), "");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(options.statusText, c.status) << testsupport::Utf8(options.statusText);
    EXPECT_EQ(options.responseHeaders, "caller headers");
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    // The call ends at the deadline: a phase's time-out (30 s) would come far later.
    EXPECT_LT(took, std::chrono::seconds(6));
    HttpOptions next;
    EXPECT_EQ(session.Request(Url(peers::kHttp, "/simple-after-trickle"), http::kMethodPost, "next", next), "next");
    EXPECT_EQ(next.statusText, "200 OK");
  }
}

}  // namespace

namespace {

// Each call owns its handles, buffers and regex object, so calls on several threads
// at once do not disturb each other.
TEST(HttpRequestThreads, CallsRunSideBySide) {
  // Declared before the threads start and destroyed after they are joined, so it covers all of
  // their requests.
  const testsupport::OneProcessorScope turns;  // Wine's TLS from several threads
  constexpr int kThreads = 4, kCalls = 5;
  std::vector<std::thread> threads;
  // Each thread counts in a slot of its own, so no lock is needed. The elements have to be
  // separate objects for that, which those of a std::vector<bool> would not be.
  std::vector<int> good(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &good] {
      for (int i = 0; i < kCalls; ++i) {
        // The text differs for each call, as in "thread 2 call 3", and the peer echoes it, so an
        // answer that reached the wrong call would not match.
        const std::string body = "thread " + std::to_string(t) + " call " + std::to_string(i);
        // Calls 0, 2 and 4 go over plain HTTP and calls 1 and 3 over TLS, which makes 12 and 8
        // requests over the four threads.
        const char* base = (i % 2 == 0) ? peers::kHttp : peers::kHttps;
        HttpOptions options;
        if (HttpRequest(std::string(base) + "/threads", http::kMethodPost, body, options) == body &&
            options.statusText == "200 OK") {
          ++good[t];
        }
      }
    });
  }
  // The joins come before the counts are read: they end the threads' writes and make the final
  // values visible here.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[t], kCalls) << "thread " << t;
}

}  // namespace
