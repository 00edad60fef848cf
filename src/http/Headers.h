// The response-header stage of a request: status, Set-Cookie lines, Location, and the
// caller's cookie text merged with the cookies the server set.
#pragma once

#include <optional>
#include <string_view>

#include "base/Text.h"

namespace http {

// Derives statusText, returnedCookies (appended to), redirectLocation and, when the
// caller supplied cookies, the merged cookies from the raw header block, which it
// rewrites with every "Set-Cookie" name in one letter case.
void ProcessResponseHeaders(Text& responseHeaders, Text& statusText, Text& returnedCookies,
                            Text& redirectLocation, std::optional<Text>& cookies);

// The value of the first header line of the block named `name` (ASCII case ignored),
// without the blanks around it; empty when no line names it. The status line is no
// header.
[[nodiscard]] Text HeaderValue(std::string_view responseHeaders, std::string_view name);

// The text between the first `left` marker and the next `right` marker, ASCII case
// ignored; "#引号" in a marker stands for a double quote. Empty when either is missing.
[[nodiscard]] Text TextBetween(std::string_view text, std::string_view left, std::string_view right);

// Merges newCookies into cookies in place (both lose their spaces) and returns a copy
// of the merged cookies: known names take the new value, new names go to the end,
// entries with an empty name or value or the value "deleted" are dropped.
Text MergeCookies(Text& cookies, Text& newCookies);

[[nodiscard]] Text CookieName(std::string_view entry);
[[nodiscard]] Text CookieValue(std::string_view entry);

}  // namespace http
