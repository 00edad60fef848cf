// The exchange over WinHTTP in synchronous mode, on the site's thread, and HttpRequest:
// one session, connection and request per call, closed in that reverse order when the
// exchange ends.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/Encoding.h"
#include "base/UniqueHandle.h"
#include "http/Exchange_win.h"
#include "http/FailureTexts.h"
#include "http/Headers.h"
#include "http/HttpRequest.h"
#include "http/PageCharset.h"
#include "http/ProxyName.h"
#include "http/RegexObject_win.h"
#include "http/RequestHeaders.h"

namespace http {
namespace {

using Clock = DeadlineThread::Clock;

constexpr DWORD kDefaultTimeoutMs = 30000;
constexpr int kDefaultDeadlineSeconds = 60;

// The connection and request of one exchange, closed request first; the session's
// handle is the slot's, closed after them by its owner.
struct ExchangeHandles {
  UniqueWinHttp connection;
  UniqueWinHttp request;
  void Close() {
    request.reset();
    connection.reset();
  }
  ~ExchangeHandles() { Close(); }
};

// Units that WinHTTP handed back, up to a terminating zero unit where they hold one.
Text TextOfUnits(const wchar_t* units, std::size_t count) {
  if (!units || count == 0) return {};
  return GbkFromUtf16Composed(std::wstring_view(units, count));
}

const wchar_t* VerbOf(int method) {
  switch (method) {
    case kMethodPost: return L"POST";
    case kMethodHead: return L"HEAD";
    case kMethodPut: return L"PUT";
    default: return L"GET";
  }
}

struct CrackedUrl {
  Text host;
  INTERNET_PORT port = 0;
  std::wstring object;
  bool secure = false;
};

bool CrackUrl(std::string_view url, CrackedUrl* out) {
  const std::wstring wide = Utf16FromGbk(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return false;
  out->host = TextOfUnits(parts.lpszHostName, parts.dwHostNameLength);
  // With no path WinHTTP's query right after the host is dropped: the object is "/".
  if (parts.dwUrlPathLength < 1) {
    out->object = L"/";
  } else {
    out->object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) out->object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  }
  out->port = parts.nPort;
  out->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return true;
}

bool SetDwordOption(HINTERNET request, DWORD option, DWORD value) {
  return ::WinHttpSetOption(request, option, &value, sizeof(value)) != FALSE;
}

// A phase's time-out, never past what is left before the deadline (at least a
// millisecond: 0 would mean no time-out at all).
DWORD TimeoutWithin(DWORD timeout, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 1, timeout));
}

bool Fail(HttpOptions& options, std::string_view text) {
  options.statusText = Text(text);
  return false;
}

// The length the answer's headers promise for its body; none for a chunked body, for
// an answer to HEAD and for the statuses that carry no body.
std::optional<unsigned long long> PromisedLength(HINTERNET request, int method) {
  if (method == kMethodHead) return std::nullopt;
  DWORD status = 0, size = sizeof(status);
  if (::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) &&
      (status < 200 || status == 204 || status == 304)) {
    return std::nullopt;
  }
  wchar_t text[64] = {};
  size = sizeof(text);
  if (::WinHttpQueryHeaders(request, WINHTTP_QUERY_TRANSFER_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                            WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;  // chunked: the chunks say where the body ends, not a length
  }
  size = sizeof(text) - sizeof(wchar_t);
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  unsigned long long length = 0;
  bool digits = false;
  for (const wchar_t* c = text; *c; ++c) {
    if (*c == L' ' || *c == L'\t') continue;
    if (*c < L'0' || *c > L'9' || length > (~0ull - 9) / 10) return std::nullopt;
    length = length * 10 + static_cast<unsigned long long>(*c - L'0');
    digits = true;
  }
  return digits ? std::optional<unsigned long long>(length) : std::nullopt;
}

// Reads the body whole. False, with the read failure in statusText, when it could not
// be: a read or an availability query failed (a reset or a time-out mid-body), the body
// ended short of the length its headers promised (the platform takes a connection
// closed early as the body's end), it outgrew the caller's limit (the rest is left
// unread), or the deadline passed (each query returns with the bytes there are, so a
// trickle is seen at its next byte; the wait for one byte ends at the deadline). A part
// of a body is never taken for the answer.
bool ReadBody(HINTERNET request, int method, HttpOptions& options, DWORD timeout, Clock::time_point deadline,
              ByteBlock& body) {
  const std::size_t limit = options.maxBodyBytes > 0 ? static_cast<std::size_t>(options.maxBodyBytes) : 0;
  for (;;) {
    if (Clock::now() >= deadline ||
        !SetDwordOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, TimeoutWithin(timeout, deadline))) {
      return Fail(options, kFailRead);
    }
    DWORD available = 0;
    if (!::WinHttpQueryDataAvailable(request, &available)) return Fail(options, kFailRead);
    if (available < 1) break;
    if (limit != 0 && available > limit - body.size()) return Fail(options, kFailRead);
    ByteBlock buffer = ZeroBytes(static_cast<int>(available));
    DWORD read = 0;
    if (!::WinHttpReadData(request, buffer.data(), available, &read)) return Fail(options, kFailRead);
    body.insert(body.end(), buffer.begin(), buffer.begin() + read);
  }
  const std::optional<unsigned long long> promised = PromisedLength(request, method);
  if (promised && body.size() < *promised) return Fail(options, kFailRead);
  return true;
}

bool QueryRawHeaders(HINTERNET request, ByteBlock* raw) {
  DWORD size = 0, index = 0;
  ::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                        WINHTTP_NO_OUTPUT_BUFFER, &size, &index);
  *raw = ZeroBytes(static_cast<int>(size));
  index = 0;
  return ::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                               raw->empty() ? nullptr : raw->data(), &size, &index) != FALSE;
}

// The slot's session when it was opened for the same proxy; otherwise a new one in its place.
HINTERNET SessionFor(SessionSlot& slot, const std::wstring& proxyName, bool viaProxy) {
  if (slot.handle && slot.viaProxy == viaProxy && (!viaProxy || slot.proxyName == proxyName)) {
    return slot.handle.get();
  }
  slot.handle.reset(::WinHttpOpen(nullptr, viaProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                                  viaProxy ? proxyName.c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  slot.viaProxy = viaProxy;
  slot.proxyName = proxyName;
  return slot.handle.get();
}

DWORD StatusCode(HINTERNET request) {
  DWORD status = 0, size = sizeof(status);
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  return status;
}

// False, with the failure's text in statusText, when the exchange failed.
bool Exchange(std::string_view url, int method, std::string_view body, HttpOptions& options, AnswerText answerText,
              RegexOnDemand& regex, SessionSlot& slot, ExchangeHandles& h, Clock::time_point deadline,
              std::atomic<bool>& answered, Text* result) {
  if (!::WinHttpCheckPlatform()) return Fail(options, kFailPlatform);

  CrackedUrl target;
  if (!CrackUrl(url, &target)) return Fail(options, kFailCrackUrl);

  const bool viaProxy = !options.proxy.empty();
  const std::wstring proxyName = Utf16FromGbk(ProxyNameFor(options.proxy, target.secure));
  const HINTERNET session = SessionFor(slot, proxyName, viaProxy);
  if (!session) return Fail(options, kFailSession);

  h.connection.reset(::WinHttpConnect(session, Utf16FromGbk(target.host).c_str(), target.port, 0));
  if (!h.connection) return Fail(options, kFailConnect);

  h.request.reset(::WinHttpOpenRequest(h.connection.get(), VerbOf(method), target.object.c_str(), nullptr,
                                       WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                       target.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!h.request) return Fail(options, kFailOpenRequest);
  HINTERNET request = h.request.get();

  const DWORD timeout =
      options.timeoutSeconds > 0 ? static_cast<DWORD>(options.timeoutSeconds) * 1000 : kDefaultTimeoutMs;
  // The wait for the response headers gets the same limit: left at its default, a
  // server that accepts and never answers holds the call far beyond `timeout`. No phase
  // waits past the deadline for its first byte.
  const DWORD phase = TimeoutWithin(timeout, deadline);
  if (!::WinHttpSetTimeouts(request, phase, phase, phase, phase) ||
      !SetDwordOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, phase)) {
    return Fail(options, kFailTimeouts);
  }

  if (!options.userName.empty() && !options.password.empty() &&
      !::WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                               Utf16FromGbk(options.userName).c_str(), Utf16FromGbk(options.password).c_str(),
                               nullptr)) {
    return Fail(options, kFailCredentials);
  }
  if (!options.proxyUser.empty() && !options.proxyPassword.empty() &&
      !::WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                               Utf16FromGbk(options.proxyUser).c_str(), Utf16FromGbk(options.proxyPassword).c_str(),
                               nullptr)) {
    return Fail(options, kFailCredentials);
  }

  // Without the caller's cookie text WinHTTP neither keeps nor sends cookies itself;
  // with it, its own handling stays on and revocation checking is switched on.
  const bool cookieOption = options.cookies
                                ? SetDwordOption(request, WINHTTP_OPTION_ENABLE_FEATURE, WINHTTP_ENABLE_SSL_REVOCATION)
                                : SetDwordOption(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES);
  if (!cookieOption) return Fail(options, kFailCookieOption);

  if (options.disableRedirects &&
      !SetDwordOption(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS)) {
    return Fail(options, kFailRedirectOption);
  }

  const std::wstring headers =
      Utf16FromGbk(BuildRequestHeaders(options.extraHeaders, options.cookies.value_or(Text()), options.contentType));
  if (!::WinHttpAddRequestHeaders(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return Fail(options, kFailAddHeaders);
  }

  ByteBlock payload = TextToBytes(body);
  const DWORD payloadLength = static_cast<DWORD>(payload.size());
  if (!::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            payload.empty() ? WINHTTP_NO_REQUEST_DATA : payload.data(), payloadLength,
                            payloadLength, 0)) {
    return Fail(options, kFailSend);
  }
  if (!::WinHttpReceiveResponse(request, nullptr)) return Fail(options, kFailNoResponse);
  answered = true;

  ByteBlock received;
  if (!ReadBody(request, method, options, timeout, deadline, received)) return false;
  ByteBlock rawHeaders;
  if (!QueryRawHeaders(request, &rawHeaders)) return false;

  options.responseHeaders = TextOfUnits(reinterpret_cast<const wchar_t*>(rawHeaders.data()), rawHeaders.size() / 2);
  options.statusCode = static_cast<int>(StatusCode(request));
  ProcessResponseHeaders(options.responseHeaders, options.statusText, options.returnedCookies,
                         options.redirectLocation, options.cookies);
  options.responseBytes = std::move(received);
  if (answerText == AnswerText::kPage) *result = DecodePageText(options.responseBytes, regex);
  return true;
}

// One exchange as it runs on the site's thread: its own copies of what it was given,
// and what it gives back, so that one left behind at the deadline touches nothing of
// its caller's.
struct ExchangeTask {
  Text url;
  int method = kMethodGet;
  Text body;
  HttpOptions options;
  SessionSlot session;
  bool keepSession = false;
  Clock::time_point deadline;
  AnswerText answerText = AnswerText::kPage;
  std::atomic<bool> answered{false};  // the answer's headers are in
  Text result;
};

}  // namespace

Text ExchangeIn(ExchangeSite& site, bool keepSession, std::string_view url, int method, std::string_view body,
               HttpOptions& options, AnswerText answerText) {
  const int seconds = options.deadlineSeconds > 0 ? options.deadlineSeconds : kDefaultDeadlineSeconds;
  auto task = std::make_shared<ExchangeTask>();
  task->url = Text(url);
  task->method = method;
  task->body = Text(body);
  task->options = options;
  task->keepSession = keepSession;
  task->answerText = answerText;
  task->deadline = Clock::now() + std::chrono::seconds(seconds);
  task->session = std::move(site.session);
  const DeadlineThread::Outcome outcome = site.thread.Run(
      [task] {
        ExchangeTask& t = *task;
        // Made, and COM initialised on this thread, only when the answer's charset must
        // be looked for; released after the handles, as the exchange ends.
        RegexOnDemand regex;
        ExchangeHandles handles;
        (void)Exchange(t.url, t.method, t.body, t.options, t.answerText, regex, t.session, handles, t.deadline,
                       t.answered, &t.result);
        handles.Close();
        if (!t.keepSession) t.session.handle.reset();
      },
      task->deadline);
  if (outcome != DeadlineThread::Outcome::kDone) {
    // The exchange goes on without its caller, with the session it took, until the
    // platform's call it waits in returns.
    options.statusText = Text(task->answered ? kFailRead : kFailNoResponse);
    return {};
  }
  site.session = std::move(task->session);
  options = std::move(task->options);
  return std::move(task->result);
}

Text HttpRequest(std::string_view url, int method, std::string_view body, HttpOptions& options) {
  // A session and a thread of the call's own, the session closed after the request and
  // the connection.
  ExchangeSite site;
  return ExchangeIn(site, false, url, method, body, options);
}

Text HttpRequest(std::string_view url, int method, std::string_view body) {
  HttpOptions dropped;
  return HttpRequest(url, method, body, dropped);
}

}  // namespace http
