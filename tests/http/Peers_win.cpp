// Reading the peers' request records over plain HTTP.
#include "Peers.h"

#include "base/Text.h"
#include "http/HttpRequest.h"

namespace peers {
namespace {

// Letters, digits and the four marks - . _ / pass through, and any other byte becomes % and two
// upper-case digits. "/a?b=1" gives "/a%3Fb%3D1", so a query inside the target stays part of the
// url parameter.
std::string PercentEncode(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would index outside the digit table.
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

bool StartsWithName(const std::string& line, std::string_view name) {
  // The extra 1 is the colon. Without this check the index line[name.size()] below could pass the
  // end of a short line.
  if (line.size() < name.size() + 1) return false;
  return CompareText(line.substr(0, name.size()), name, false) == 0 && line[name.size()] == ':';
}

}  // namespace

Recorded Lookup(std::string_view target, bool viaProxy) {
  http::HttpOptions options;
  const std::string url =
      std::string(kHttp) + (viaProxy ? "/__proxylog?url=" : "/__log?url=") + PercentEncode(target);
  http::HttpRequest(url, http::kMethodGet, {}, options);
  Recorded out;
  // A failed lookup returns the record with found still false, which is how a caller tells it from
  // an empty request.
  if (options.statusText != "200 OK") return out;
  const std::string raw(options.responseBytes.begin(), options.responseBytes.end());
  const std::size_t lineEnd = raw.find("\r\n");
  const std::size_t headEnd = raw.find("\r\n\r\n");
  if (lineEnd == std::string::npos || headEnd == std::string::npos) return out;
  out.requestLine = raw.substr(0, lineEnd);
  // The count keeps the line end of the last header. For "GET / HTTP/1.1\r\nA: b\r\n\r\n" lineEnd
  // is 14 and headEnd 20, so 6 characters from 16 give "A: b\r\n". Without headers both positions
  // are equal and the result is empty.
  out.headers = headEnd > lineEnd ? raw.substr(lineEnd + 2, headEnd - lineEnd) : std::string();
  out.body = raw.substr(headEnd + 4);
  out.found = true;
  return out;
}

std::string CallerHeaders(const std::string& headers) {
  std::string out;
  std::size_t pos = 0;
  while (pos < headers.size()) {
    std::size_t end = headers.find("\r\n", pos);
    // A last line without a line end is still taken. pos then moves past the size and ends the
    // loop.
    if (end == std::string::npos) end = headers.size();
    const std::string line = headers.substr(pos, end - pos);
    if (!StartsWithName(line, "Host") && !StartsWithName(line, "Connection") &&
        !StartsWithName(line, "Content-Length")) {
      out += line + "\r\n";
    }
    pos = end + 2;
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace peers
