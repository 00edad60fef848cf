// Every conversion between the program's encodings, each named for what it makes and
// from what: GBK (every Text; code page 936 named explicitly, so the program behaves
// alike on every Windows locale), UTF-16 (the W functions' wchar_t), UTF-8 (services,
// files, consoles) and the other Windows code pages a sitemap may declare. Declared
// without platform headers: the UTF-16 byte and code-point forms are pure
// (Encoding.cpp); the rest goes through the platform's converters (Encoding_win.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Text.h"

inline constexpr unsigned kGbkCodePage = 936;
inline constexpr unsigned kUtf8CodePage = 65001;

// --- Pure -------------------------------------------------------------------------------

// UTF-16 bytes in the stated order to UTF-8, up to the first zero code unit; a lone
// surrogate becomes U+FFFD and an odd last byte is dropped.
[[nodiscard]] std::string Utf8FromUtf16Bytes(std::string_view bytes, bool bigEndian);
// Appends the UTF-8 form of a code point.
void AppendUtf8FromCodePoint(std::string& out, char32_t codePoint);

// --- Through the platform ---------------------------------------------------------------

// GBK to UTF-16, every byte: one that is no GBK gives the platform's stand-in character.
[[nodiscard]] std::wstring Utf16FromGbk(std::string_view gbk);
// The same into a buffer of the caller's (no terminator written); the units written, 0
// when they would not fit. A GBK character is one UTF-16 unit, so gbk.size() units
// always do.
[[nodiscard]] std::size_t Utf16FromGbkInto(std::string_view gbk, std::span<wchar_t> out);
// UTF-16 to GBK; a character GBK lacks takes the platform's best fit, else "?".
[[nodiscard]] Text GbkFromUtf16(std::wstring_view utf16);
// The same up to the first zero unit, after a base character and its combining marks are
// joined into one where a precomposed form exists (the platform's composite check): what
// the network floor hands back (a host name, a header block, an answer).
[[nodiscard]] Text GbkFromUtf16Composed(std::wstring_view utf16);
// UTF-16 to GBK with no best-fit guesses: a character GBK lacks is percent-encoded from
// its UTF-8 bytes, so an address keeps its meaning instead of turning into "?".
[[nodiscard]] Text GbkFromUtf16OrPercent(std::wstring_view utf16);
[[nodiscard]] Text GbkFromUtf16OrPercent(std::u16string_view utf16);

// UTF-8 to GBK up to the first zero byte, as GbkFromUtf16Composed: what a service
// answered. A byte sequence that is no UTF-8 and a character GBK lacks become "?".
[[nodiscard]] Text GbkFromUtf8(std::string_view utf8);
// UTF-8 to GBK as GbkFromUtf16OrPercent: a character GBK lacks is percent-encoded.
[[nodiscard]] Text GbkFromUtf8OrPercent(std::string_view utf8);

// GBK to UTF-8; every GBK character has a UTF-8 form (a byte that is no GBK gives the
// platform's stand-in character).
[[nodiscard]] std::string Utf8FromGbk(std::string_view gbk);
// The same appended to out; an ASCII text is copied as it is.
void AppendUtf8FromGbk(std::string& out, std::string_view gbk);
// GBK to UTF-8, or nothing when the text holds a byte sequence that is no GBK (0xFF, a
// lead byte without its trail).
[[nodiscard]] std::optional<std::string> Utf8FromGbkStrict(std::string_view gbk);

// UTF-8 to UTF-16 and back; a byte sequence that is no UTF-8 becomes U+FFFD.
[[nodiscard]] std::wstring Utf16FromUtf8(std::string_view utf8);
[[nodiscard]] std::string Utf8FromUtf16(std::wstring_view utf16);

// Bytes in a Windows code page (936, 950, 1252, 65001 ...) to UTF-16 and to UTF-8.
[[nodiscard]] std::wstring Utf16FromCodePage(std::string_view bytes, unsigned codePage);
[[nodiscard]] std::string Utf8FromCodePage(std::string_view bytes, unsigned codePage);
