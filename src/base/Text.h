// Text, byte-block and conversion primitives that every part of the program uses.
// Pure C++: no platform headers, so it also builds natively for sanitizers and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A byte string in code page 936 (GBK). Positions handed out by the operations
// below are 1-based and -1 means "not found"; the empty text stands for "absent".
using Text = std::string;
// Any bytes, zero bytes included; UTF-16 data travels as UTF-16LE code units.
using ByteBlock = std::vector<std::uint8_t>;
// An ordered sequence of texts. Callers index it from 0; the pieces keep source order.
using TextArray = std::vector<Text>;

// Length of the GBK character that starts at data[i]: 2 for a lead byte (>= 0x80)
// that has a byte after it, else 1.
[[nodiscard]] inline std::size_t CharLength(std::string_view text, std::size_t i) {
  return (static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size()) ? 2 : 1;
}

// --- Text operations -------------------------------------------------------------
[[nodiscard]] Text ConcatText(std::initializer_list<std::string_view> parts);
template <typename... Parts>
[[nodiscard]] Text ConcatText(const Parts&... parts) {
  return ConcatText({std::string_view(parts)...});
}
[[nodiscard]] int TextLength(std::string_view text);
[[nodiscard]] Text TextLeft(std::string_view text, int n);
[[nodiscard]] Text TextRight(std::string_view text, int n);
[[nodiscard]] Text TextMid(std::string_view text, int start, int n);
[[nodiscard]] int FindText(std::string_view text, std::string_view pattern, int start = 1,
                           bool ignoreCase = false);
[[nodiscard]] Text ReplaceText(std::string_view text, std::string_view oldText,
                               std::string_view newText = {}, bool caseSensitive = true);
[[nodiscard]] TextArray SplitText(std::string_view text, std::string_view delimiter);
[[nodiscard]] Text TrimText(std::string_view text);
[[nodiscard]] Text RemoveSpaces(std::string_view text);
[[nodiscard]] int CompareText(std::string_view a, std::string_view b, bool caseSensitive);
[[nodiscard]] bool TextEqual(std::string_view a, std::string_view b);

// --- Conversions and byte blocks ---------------------------------------------------
[[nodiscard]] ByteBlock TextToBytes(std::string_view text);
[[nodiscard]] Text BytesToText(const ByteBlock& bytes);
[[nodiscard]] Text IntToText(std::int32_t value);
[[nodiscard]] std::int32_t TextToInt(std::string_view text);
template <typename... Blocks>
[[nodiscard]] ByteBlock ConcatBytes(const Blocks&... parts) {
  ByteBlock out;
  out.reserve((parts.size() + ... + 0));
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}
[[nodiscard]] int BytesLength(const ByteBlock& bytes);
[[nodiscard]] ByteBlock BytesLeft(const ByteBlock& bytes, int n);
[[nodiscard]] ByteBlock ZeroBytes(int n);
[[nodiscard]] std::int32_t ReadIntFromBytes(const ByteBlock& bytes);
[[nodiscard]] Text ReadTextFromBytes(const ByteBlock& bytes);
[[nodiscard]] Text TextAtAddress(const char* address);
[[nodiscard]] ByteBlock BytesAtAddress(const void* address, int n);
[[nodiscard]] inline std::int32_t BitAnd(std::int32_t a, std::int32_t b) { return a & b; }
[[nodiscard]] inline std::int32_t BitOr(std::int32_t a, std::int32_t b) { return a | b; }
[[nodiscard]] std::int32_t FloorToInt(double x);

// Where the first 0x00 or 0x1A byte that is not the second byte of a GBK pair
// stands, or text.size() when there is none: the end of a file's text.
[[nodiscard]] std::size_t TextEndMark(std::string_view text);
