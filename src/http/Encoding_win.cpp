// The four GBK / UTF-16 / UTF-8 conversions, each a sizing pass and a converting pass.
#include <windows.h>

#include "http/Encoding.h"

namespace http {

// From code page 936 rather than the system's ANSI code page: Text is GBK on every
// locale, so a text survives the way there and back on an English Windows too.
ByteBlock AnsiToUtf16(std::string_view text) {
  if (text.empty()) return {};
  const std::string terminated(text);  // its zero byte is converted as well
  const int n = static_cast<int>(terminated.size()) + 1;
  const int w = ::MultiByteToWideChar(kGbkCodePage, 0, terminated.c_str(), n, nullptr, 0);
  if (w <= 0) return {};
  ByteBlock out = ZeroBytes(w * 2);
  ::MultiByteToWideChar(kGbkCodePage, 0, terminated.c_str(), n, reinterpret_cast<wchar_t*>(out.data()), w);
  return out;
}

Text Utf16ToAnsi(const ByteBlock& utf16) {
  const int u = static_cast<int>(utf16.size() / 2);
  if (u == 0) return {};
  const auto* units = reinterpret_cast<const wchar_t*>(utf16.data());
  const int m = ::WideCharToMultiByte(kGbkCodePage, WC_COMPOSITECHECK, units, u, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return {};
  ByteBlock out = ZeroBytes(m);
  ::WideCharToMultiByte(kGbkCodePage, WC_COMPOSITECHECK, units, u, reinterpret_cast<char*>(out.data()), m,
                        nullptr, nullptr);
  return ReadTextFromBytes(out);
}

ByteBlock Utf8ToUtf16(const ByteBlock& utf8) {
  const int len = static_cast<int>(utf8.size());
  if (len == 0) return {};
  const auto* bytes = reinterpret_cast<const char*>(utf8.data());
  const int w = ::MultiByteToWideChar(CP_UTF8, 0, bytes, len, nullptr, 0);
  if (w <= 0) return {};
  ByteBlock out = ZeroBytes(w * 2);
  ::MultiByteToWideChar(CP_UTF8, 0, bytes, len, reinterpret_cast<wchar_t*>(out.data()), w);
  return out;
}

Text Utf8ToAnsi(const ByteBlock& utf8) { return Utf16ToAnsi(Utf8ToUtf16(utf8)); }

}  // namespace http
