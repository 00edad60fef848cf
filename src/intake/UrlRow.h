// The one rule every row the intake makes goes through, a sitemap's location, a dropped
// file's line or a pasted line alike: a URL is one line. A control character (a byte
// below 0x20, or 0x7F) has no place in an address, and left in a row it would split the
// row's line in success.txt and in the push body (so the page would be pushed again on
// every run), and its cells; it is percent-encoded as a character GBK lacks is, so
// "\r\n" becomes "%0D%0A". In GBK such a byte never stands inside a two-byte character.
#pragma once

#include <string_view>

#include "base/Text.h"

// True when the row holds a control character.
[[nodiscard]] bool HasControlCharacter(std::string_view row);

// The row with every control character percent-encoded; the rest as it was.
[[nodiscard]] Text OneLineRow(std::string_view row);
