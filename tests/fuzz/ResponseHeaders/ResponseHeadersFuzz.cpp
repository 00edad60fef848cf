// The response-header stage over arbitrary header blocks and caller cookies: the status,
// the Set-Cookie lines, Location, and the merge. The input is the header block, then
// (after the first zero byte, when there is one) the cookies the caller sent. Merged
// cookies hold no space characters.
#include <cstdint>
#include <optional>
#include <string_view>

#include "harness/FuzzCheck.h"
#include "http/Headers.h"

namespace {

// A space that stands as a character of its own: one after a GBK lead byte is the
// second half of that pair.
bool HasSpaceCharacter(std::string_view text) {
  for (std::size_t i = 0, width = 0; i < text.size(); i += width) {
    width = CharLength(text, i);
    if (width == 1 && text[i] == ' ') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  Text headers(input.substr(0, zero));
  std::optional<Text> cookies;
  if (zero != std::string_view::npos) cookies = Text(input.substr(zero + 1));

  Text status, returned, location;
  http::ProcessResponseHeaders(headers, status, returned, location, cookies);
  if (cookies) {
    FUZZ_CHECK(!HasSpaceCharacter(*cookies));
  }
  (void)http::TextBetween(input, "Set-Cookie:", ";");
  (void)http::TextBetween(input, "#引号", "#引号");
  (void)http::CookieName(input);
  (void)http::CookieValue(input);
  return 0;
}
