// GBK from UTF-8, UTF-16 and other code pages with MultiByteToWideChar / WideCharToMultiByte.
#include "intake/ImportTextCodec.h"

#include <windows.h>

#include "base/Wide_win.h"

namespace {

// Converts text between encodings with UTF-16 as the middle step: bytes are widened first, then
// narrowed to UTF-8 or GBK. GbkFromWide tries the whole text in one conversion and goes character
// by character only when that fails, percent-encoding what has no GBK form. Apart from that
// encoding, each conversion calls the platform twice, first for the size and then to fill a buffer
// of exactly that size.
std::wstring WideFromCodePage(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return {};
  const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

// Converts with no best-fit guesses; false when some character has no GBK form.
bool TryGbk(const wchar_t* wide, int n, Text& out) {
  BOOL usedDefault = FALSE;
  const int size = ::WideCharToMultiByte(kTextCodePage, WC_NO_BEST_FIT_CHARS, wide, n, nullptr, 0, nullptr,
                                         &usedDefault);
  // The sizing call already reports a substituted character, so out is still untouched when this
  // returns false.
  if (size <= 0 || usedDefault) return false;
  out.resize(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(kTextCodePage, WC_NO_BEST_FIT_CHARS, wide, n, out.data(), size, nullptr, nullptr);
  return true;
}

void AppendPercentUtf8(Text& out, const wchar_t* unit, int n) {
  // One character is at most two UTF-16 units and four UTF-8 bytes, so this is enough. U+1F600
  // becomes F0 9F 98 80 and is appended as %F0%9F%98%80.
  char utf8[8];
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, unit, n, utf8, sizeof utf8, nullptr, nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
}

Text GbkFromWide(const wchar_t* wide, std::size_t length) {
  Text out;
  if (length == 0 || TryGbk(wide, static_cast<int>(length), out)) return out;
  // Character by character: only those without a GBK form are percent-encoded.
  out.clear();
  for (std::size_t i = 0; i < length;) {
    // A surrogate pair must be converted as one character, or its halves would be encoded
    // separately and the character lost. A high surrogate without its partner counts as one unit.
    const int n = (IS_HIGH_SURROGATE(wide[i]) && i + 1 < length && IS_LOW_SURROGATE(wide[i + 1])) ? 2 : 1;
    Text one;
    if (TryGbk(wide + i, n, one)) {
      out += one;
    } else {
      AppendPercentUtf8(out, wide + i, n);
    }
    i += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace

Text GbkFromUtf8(std::string_view utf8) {
  const std::wstring wide = WideFromCodePage(utf8, CP_UTF8);
  return GbkFromWide(wide.data(), wide.size());
}

Text GbkFromUtf16(std::u16string_view utf16) {
  // The cast below reads char16_t units as wchar_t, which works only while both have the same
  // size.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return GbkFromWide(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size());
}

std::string Utf8FromCodePage(std::string_view bytes, unsigned codePage) {
  const std::wstring wide = WideFromCodePage(bytes, codePage);
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}
