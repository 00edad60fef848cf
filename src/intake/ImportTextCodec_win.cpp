// GBK from UTF-8, UTF-16 and other code pages, through the program's conversions.
#include "intake/ImportTextCodec.h"

#include "base/Wide_win.h"

Text GbkFromUtf8(std::string_view utf8) { return TextFromUtf8(utf8); }

Text GbkFromUtf16(std::u16string_view utf16) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return TextFromWideOrPercent(std::wstring_view(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size()));
}

std::string Utf8FromCodePage(std::string_view bytes, unsigned codePage) {
  return Utf8FromWide(WideFromCodePage(bytes, codePage));
}
