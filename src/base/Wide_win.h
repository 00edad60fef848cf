// Conversions between Text (always code page 936), the UTF-16 of the W functions and
// UTF-8. The code page is named explicitly, so the program behaves alike on every
// Windows locale.
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

inline constexpr unsigned kTextCodePage = 936;

[[nodiscard]] std::wstring WideFromText(std::string_view text);
[[nodiscard]] Text TextFromWide(std::wstring_view wide);

// Bytes in a Windows code page (936, 950, 1252, CP_UTF8 ...) to UTF-16, and UTF-16 to UTF-8.
[[nodiscard]] std::wstring WideFromCodePage(std::string_view bytes, unsigned codePage);
[[nodiscard]] std::string Utf8FromWide(std::wstring_view wide);

// Text from UTF-16 with no best-fit guesses: a character GBK lacks is percent-encoded
// from its UTF-8 bytes, so an address keeps its meaning instead of turning into "?".
[[nodiscard]] Text TextFromWideOrPercent(std::wstring_view wide);
// The same from UTF-8 bytes.
[[nodiscard]] Text TextFromUtf8(std::string_view utf8);
// UTF-8 from Text; every GBK character has a UTF-8 form.
[[nodiscard]] std::string Utf8FromText(std::string_view text);
