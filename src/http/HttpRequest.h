// One complete HTTP or HTTPS exchange over WinHTTP, answered as a Text.
#pragma once

#include <optional>
#include <string_view>

#include "base/Text.h"
#include "http/ContentTypes.h"

namespace http {

// Everything a request takes beyond URL, verb and body, and everything it hands back.
// An output keeps the caller's value when the call fails before the step that writes it.
struct HttpOptions {
  // In/out. Left empty (std::nullopt) WinHTTP's own cookie handling is switched off;
  // supplied, even as an empty text, it is sent and merged with the response's cookies.
  std::optional<Text> cookies;
  Text returnedCookies;    // in/out: the response's cookies are appended
  Text extraHeaders;       // the caller's header lines, "\r\n" between them, none at the end
  // The default Content-Type line's value, sent unless extraHeaders holds "Content-Type:".
  Text contentType = Text(kFormContentType);
  Text responseHeaders;    // out: the raw response header block
  bool disableRedirects = false;
  Text userName;           // server credentials for Basic authentication
  Text password;
  Text proxy;              // "host:port"
  Text proxyUser;
  Text proxyPassword;
  // Each phase in which nothing comes (the name, the connection, the sending, the
  // answer, each read of the body). 0 or less: 30 seconds.
  int timeoutSeconds = 0;
  // The whole exchange, from the name to the body's last byte, however slowly the bytes
  // come: past it the call returns, failed with the no-answer text ("712 ...") while the
  // answer's headers are not in, else with the read failure ("713 ..."). 0 or less: 60
  // seconds.
  int deadlineSeconds = 0;
  // Above 0: a body longer than this many bytes is not read on, and the call fails
  // with the read failure. 0: the body is read whole, however long.
  int maxBodyBytes = 0;
  Text redirectLocation;   // out: the response's Location header
  Text statusText;         // out: "200 OK" or a numbered failure text
  int statusCode = 0;      // out: the answer's status code, written with responseHeaders
  ByteBlock responseBytes; // out: the body exactly as received
};

// Verb indexes of `method`; any other value sends GET.
inline constexpr int kMethodGet = 0;
inline constexpr int kMethodPost = 1;
inline constexpr int kMethodHead = 2;
inline constexpr int kMethodPut = 3;

// The page text of the answer (see DecodePageText), or empty when the exchange failed.
// The exchange runs on a thread of its own that the call leaves behind when the deadline
// passes; it ends once the platform's call it waits in returns, and closes its handles.
// The calling thread's messages wait: the call dispatches none.
// A body that could not be read whole (a read failed, it ended short of its
// Content-Length, or it passed maxBodyBytes) fails the call with the read failure text
// ("713 ..."); the outputs after the body (headers, bytes, cookies, location) then keep
// the caller's values.
Text HttpRequest(std::string_view url, int method, std::string_view body, HttpOptions& options);
// The same with every other parameter left out and its outputs dropped.
Text HttpRequest(std::string_view url, int method = kMethodGet, std::string_view body = {});

}  // namespace http
