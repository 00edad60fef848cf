// Conversions between Text (always code page 936) and the UTF-16 of the W functions.
// The code page is named explicitly, so the program behaves alike on every Windows locale.
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

inline constexpr unsigned kTextCodePage = 936;

[[nodiscard]] std::wstring WideFromText(std::string_view text);
[[nodiscard]] Text TextFromWide(std::wstring_view wide);
