// The conversions through the platform's code-page converters, each a sizing pass and a
// converting pass (or one pass into a buffer that is large enough by construction).
#include "base/Encoding.h"

#include <windows.h>

#include <algorithm>

namespace {

int Length(std::string_view text) { return static_cast<int>(text.size()); }
int Length(std::wstring_view text) { return static_cast<int>(text.size()); }

Text GbkFromUtf16With(std::wstring_view utf16, DWORD flags) {
  if (utf16.empty()) return {};
  const int n = ::WideCharToMultiByte(kGbkCodePage, flags, utf16.data(), Length(utf16), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  Text gbk(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(kGbkCodePage, flags, utf16.data(), Length(utf16), gbk.data(), n, nullptr, nullptr);
  return gbk;
}

// Converts with no best-fit guesses; false when some character has no GBK form.
bool TryGbk(const wchar_t* utf16, int n, Text& out) {
  BOOL usedDefault = FALSE;
  const int size =
      ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, utf16, n, nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  out.resize(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, utf16, n, out.data(), size, nullptr, nullptr);
  return true;
}

void AppendPercentUtf8(Text& out, const wchar_t* unit, int n) {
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

}  // namespace

std::wstring Utf16FromCodePage(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return {};
  const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes), nullptr, 0);
  if (n <= 0) return {};
  std::wstring utf16(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes), utf16.data(), n);
  return utf16;
}

std::string Utf8FromUtf16(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), Length(utf16), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), Length(utf16), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string Utf8FromCodePage(std::string_view bytes, unsigned codePage) {
  return Utf8FromUtf16(Utf16FromCodePage(bytes, codePage));
}

std::wstring Utf16FromUtf8(std::string_view utf8) { return Utf16FromCodePage(utf8, CP_UTF8); }

std::wstring Utf16FromGbk(std::string_view gbk) { return Utf16FromCodePage(gbk, kGbkCodePage); }

std::size_t Utf16FromGbkInto(std::string_view gbk, std::span<wchar_t> out) {
  if (gbk.empty() || out.empty()) return 0;
  const int capacity = static_cast<int>(std::min<std::size_t>(out.size(), 0x7FFFFFFF));
  const int n = ::MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), Length(gbk), out.data(), capacity);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

Text GbkFromUtf16(std::wstring_view utf16) { return GbkFromUtf16With(utf16, 0); }

Text GbkFromUtf16Composed(std::wstring_view utf16) {
  return GbkFromUtf16With(utf16.substr(0, utf16.find(L'\0')), WC_COMPOSITECHECK);
}

Text GbkFromUtf16OrPercent(std::wstring_view utf16) {
  Text out;
  const std::size_t length = utf16.size();
  if (length == 0 || TryGbk(utf16.data(), static_cast<int>(length), out)) return out;
  // Character by character: only those without a GBK form are percent-encoded.
  out.clear();
  for (std::size_t i = 0; i < length;) {
    const int n = (IS_HIGH_SURROGATE(utf16[i]) && i + 1 < length && IS_LOW_SURROGATE(utf16[i + 1])) ? 2 : 1;
    Text one;
    if (TryGbk(utf16.data() + i, n, one)) {
      out += one;
    } else {
      AppendPercentUtf8(out, utf16.data() + i, n);
    }
    i += static_cast<std::size_t>(n);
  }
  return out;
}

Text GbkFromUtf16OrPercent(std::u16string_view utf16) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return GbkFromUtf16OrPercent(std::wstring_view(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size()));
}

Text GbkFromUtf8(std::string_view utf8) { return GbkFromUtf16Composed(Utf16FromUtf8(utf8)); }

Text GbkFromUtf8OrPercent(std::string_view utf8) { return GbkFromUtf16OrPercent(Utf16FromUtf8(utf8)); }

void AppendUtf8FromGbk(std::string& out, std::string_view gbk) {
  // ASCII is the same in both; most texts are ASCII URLs.
  if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.append(gbk);
    return;
  }
  // A GBK character is one or two bytes and one UTF-16 unit, which is at most three
  // UTF-8 bytes; one buffer serves every text of a thread.
  thread_local std::wstring utf16;
  utf16.resize(gbk.size());
  const int units = ::MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), Length(gbk), utf16.data(), Length(gbk));
  if (units <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(units) * 3);
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), units, out.data() + at, units * 3, nullptr, nullptr);
  out.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
}

std::string Utf8FromGbk(std::string_view gbk) {
  std::string utf8;
  AppendUtf8FromGbk(utf8, gbk);
  return utf8;
}

// Strict both ways: a byte sequence that is no GBK fails the whole text rather than
// turning into a stand-in character that would then be sent.
std::optional<std::string> Utf8FromGbkStrict(std::string_view gbk) {
  if (gbk.empty()) return std::string();
  const int w = ::MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), Length(gbk), nullptr, 0);
  if (w <= 0) return std::nullopt;
  std::wstring utf16(static_cast<std::size_t>(w), L'\0');
  if (::MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), Length(gbk), utf16.data(), w) != w) {
    return std::nullopt;
  }
  const int m = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), w, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(m), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), w, utf8.data(), m, nullptr, nullptr) != m) {
    return std::nullopt;
  }
  return utf8;
}
