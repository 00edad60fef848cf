// Text <-> UTF-16 through code page 936, and both <-> UTF-8.
#include "base/Wide_win.h"

#include <windows.h>

namespace {

// Converts with no best-fit guesses; false when some character has no GBK form.
bool TryText(const wchar_t* wide, int n, Text& out) {
  BOOL usedDefault = FALSE;
  const int size = ::WideCharToMultiByte(kTextCodePage, WC_NO_BEST_FIT_CHARS, wide, n, nullptr, 0, nullptr,
                                         &usedDefault);
  if (size <= 0 || usedDefault) return false;
  out.resize(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(kTextCodePage, WC_NO_BEST_FIT_CHARS, wide, n, out.data(), size, nullptr, nullptr);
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

std::wstring WideFromCodePage(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return {};
  const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring WideFromText(std::string_view text) { return WideFromCodePage(text, kTextCodePage); }

Text TextFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(kTextCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
  if (n <= 0) return {};
  Text text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(kTextCodePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr,
                        nullptr);
  return text;
}

Text TextFromWideOrPercent(std::wstring_view wide) {
  Text out;
  const std::size_t length = wide.size();
  if (length == 0 || TryText(wide.data(), static_cast<int>(length), out)) return out;
  // Character by character: only those without a GBK form are percent-encoded.
  out.clear();
  for (std::size_t i = 0; i < length;) {
    const int n = (IS_HIGH_SURROGATE(wide[i]) && i + 1 < length && IS_LOW_SURROGATE(wide[i + 1])) ? 2 : 1;
    Text one;
    if (TryText(wide.data() + i, n, one)) {
      out += one;
    } else {
      AppendPercentUtf8(out, wide.data() + i, n);
    }
    i += static_cast<std::size_t>(n);
  }
  return out;
}

Text TextFromUtf8(std::string_view utf8) { return TextFromWideOrPercent(WideFromCodePage(utf8, CP_UTF8)); }

std::string Utf8FromText(std::string_view text) { return Utf8FromWide(WideFromText(text)); }
