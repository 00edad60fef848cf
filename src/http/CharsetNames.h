// Which platform code page stands for an iconv charset name.
#pragma once

#include <string_view>

namespace http {

// Code pages the converter treats itself rather than through the platform.
inline constexpr unsigned kUtf16LeCodePage = 1200;
inline constexpr unsigned kUtf16BeCodePage = 1201;
inline constexpr unsigned kGb18030CodePage = 54936;

// The code page for an iconv-style charset name (case and the separators "-" / "_"
// do not matter), or 0 for a name this program does not know.
[[nodiscard]] unsigned CodePageForCharset(std::string_view name);

}  // namespace http
