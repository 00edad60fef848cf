// Text <-> UTF-16 through code page 936.
#include "base/Wide_win.h"

#include <windows.h>

// Each direction calls the platform converter twice: first without a buffer to learn the length,
// then to fill a string of exactly that size. A failed measurement gives an empty result.
std::wstring WideFromText(std::string_view text) {
  // The converter reports a zero length as an error, so empty input returns early.
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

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
