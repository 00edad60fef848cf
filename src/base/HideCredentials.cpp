// Finding the user information of the URLs in a text.
#include "base/HideCredentials.h"

namespace {

// Where a URL's authority ends: at its path, query or fragment, or at whatever ends the
// address in the text around it (a blank, a quote, markup).
bool EndsAuthority(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || c == '/' || c == '?' || c == '#' || c == '\\' || c == '"' || c == '\'' || c == '<' || c == '>';
}

}  // namespace

Text HideCredentials(std::string_view text) {
  if (text.find('@') == std::string_view::npos) return Text(text);
  Text out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t scheme = text.find("://"); scheme != std::string_view::npos; scheme = text.find("://", done)) {
    const std::size_t start = scheme + 3;
    std::size_t end = start;
    while (end < text.size() && !EndsAuthority(text[end])) ++end;
    // The last '@' ends the user information: one inside a password must be escaped.
    const std::size_t at = text.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) {
      out.append(text.substr(done, start - done));
      done = start;
      continue;
    }
    out.append(text.substr(done, start - done));
    out.append("***");
    done = start + at;  // the '@' and the host follow as they are
  }
  out.append(text.substr(done));
  return out;
}
