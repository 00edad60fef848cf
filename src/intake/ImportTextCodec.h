// Conversions of dropped files' and sitemaps' text to GBK Text, through the platform's
// code pages. A character GBK lacks is percent-encoded from its UTF-8 bytes, so an
// address keeps its meaning instead of turning into "?".
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

[[nodiscard]] Text GbkFromUtf8(std::string_view utf8);
[[nodiscard]] Text GbkFromUtf16(std::u16string_view utf16);
// Bytes in a Windows code page (936, 950, 1252 ...) to UTF-8.
[[nodiscard]] std::string Utf8FromCodePage(std::string_view bytes, unsigned codePage);
