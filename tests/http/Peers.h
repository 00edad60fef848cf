// Addresses of the HTTP client's test peers (tests/peers/http-client.js) and a reader for
// the requests they recorded.
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

namespace peers {

inline constexpr const char* kHttp = "http://127.0.0.1:18000";
// TLS peers are named by host: the platform's check matches DNS names, not addresses.
inline constexpr const char* kHttps = "https://site.quenlo.test:18001";
inline constexpr const char* kProxy = "127.0.0.1:18002";
inline constexpr const char* kRefused = "http://127.0.0.1:18003";
inline constexpr const char* kHangUp = "http://127.0.0.1:18004";
inline constexpr const char* kSilent = "http://127.0.0.1:18005";
inline constexpr const char* kCutBody = "http://127.0.0.1:18006";
inline constexpr const char* kTrickle = "http://127.0.0.1:18012";
inline constexpr const char* kExpiredCert = "https://site.quenlo.test:18007";
inline constexpr const char* kWrongNameCert = "https://site.quenlo.test:18008";
inline constexpr const char* kSelfSignedCert = "https://site.quenlo.test:18009";
// A certificate that names the peers' revocation list (kHttps's names none).
inline constexpr const char* kRevocableCert = "https://site.quenlo.test:18011";
inline constexpr const char* kHttps8443 = "https://site.quenlo.test:8443";

// One request as a peer received it.
struct Recorded {
  std::string requestLine;  // "POST /x HTTP/1.1"
  std::string headers;      // every header line as received, each ending in "\r\n"
  std::string body;
  bool found = false;
};

// The last request the servers (or, with `viaProxy`, the proxy) received for this
// request target: a path and query (also of a request tunnelled through the proxy),
// an absolute URL the proxy was asked for, or "CONNECT host:port".
[[nodiscard]] Recorded Lookup(std::string_view target, bool viaProxy = false);

// The header lines without the ones WinHTTP adds itself (Host, Connection, Content-Length).
[[nodiscard]] std::string CallerHeaders(const std::string& headers);

// Bytes as lower-case hex, for the peers' /bytes?hex= route.
[[nodiscard]] std::string Hex(std::string_view bytes);

}  // namespace peers
