// Conversions between GBK Text, UTF-16LE and UTF-8, and between any two named charsets.
#pragma once

#include <string_view>

#include "base/Text.h"

namespace http {

// The GBK side of every conversion is code page 936, whatever the system's locale.
inline constexpr unsigned kGbkCodePage = 936;

// UTF-16LE code units with a terminating zero unit; empty for an empty text.
[[nodiscard]] ByteBlock AnsiToUtf16(std::string_view text);
// Code units up to the first zero unit (an odd last byte is ignored).
[[nodiscard]] Text Utf16ToAnsi(const ByteBlock& utf16);
// UTF-16LE code units without a terminator.
[[nodiscard]] ByteBlock Utf8ToUtf16(const ByteBlock& utf8);
[[nodiscard]] Text Utf8ToAnsi(const ByteBlock& utf8);

// Converts between two charsets named as iconv names them ("GB2312", "UTF-8", ...).
// Empty for an empty input, an unknown name, input that is invalid in the source
// charset, or a character the target charset cannot hold.
[[nodiscard]] ByteBlock ConvertCharset(const ByteBlock& bytes, std::string_view fromCharset,
                                       std::string_view toCharset);

}  // namespace http
