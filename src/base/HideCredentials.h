// What a user sees of an address never shows its secrets: a URL may carry a user name
// and a password (https://admin:secret@host/), which the requests still use, but every
// box, cell, message and console line shows them as "***" (https://***@host/).
#pragma once

#include <string_view>

#include "base/Text.h"

// The text with the user information of every URL in it ("scheme://user:password@")
// replaced by "***"; the rest, other URLs and plain words, as it was.
[[nodiscard]] Text HideCredentials(std::string_view text);
