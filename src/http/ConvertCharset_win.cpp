// Charset conversion by iconv names over the platform's code-page converter, strict
// both ways: a byte sequence invalid in the source or a character the target cannot
// hold makes the whole result empty, as iconv without //IGNORE would fail.
#include <windows.h>

#include <string>

#include "http/CharsetNames.h"
#include "http/Encoding.h"

namespace http {
namespace {

// UTF-16 is carried as code units, so the byte order is all there is to convert.
bool DecodeUtf16(const ByteBlock& bytes, bool bigEndian, std::wstring* wide) {
  if (bytes.size() % 2 != 0) return false;
  wide->resize(bytes.size() / 2);
  for (std::size_t i = 0; i < wide->size(); ++i) {
    const unsigned lo = bytes[2 * i + (bigEndian ? 1 : 0)], hi = bytes[2 * i + (bigEndian ? 0 : 1)];
    (*wide)[i] = static_cast<wchar_t>(lo | (hi << 8));
  }
  return true;
}

ByteBlock EncodeUtf16(const std::wstring& wide, bool bigEndian) {
  ByteBlock out(wide.size() * 2);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const unsigned unit = static_cast<unsigned>(wide[i]);
    out[2 * i + (bigEndian ? 1 : 0)] = static_cast<std::uint8_t>(unit & 0xFF);
    out[2 * i + (bigEndian ? 0 : 1)] = static_cast<std::uint8_t>(unit >> 8);
  }
  return out;
}

bool Decode(const ByteBlock& bytes, unsigned codePage, std::wstring* wide) {
  if (codePage == kUtf16LeCodePage || codePage == kUtf16BeCodePage) {
    return DecodeUtf16(bytes, codePage == kUtf16BeCodePage, wide);
  }
  const auto* src = reinterpret_cast<const char*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  const int w = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, src, len, nullptr, 0);
  if (w <= 0) return false;
  wide->assign(static_cast<std::size_t>(w), L'\0');
  return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, src, len, wide->data(), w) == w;
}

bool Encode(const std::wstring& wide, unsigned codePage, ByteBlock* out) {
  if (codePage == kUtf16LeCodePage || codePage == kUtf16BeCodePage) {
    *out = EncodeUtf16(wide, codePage == kUtf16BeCodePage);
    return true;
  }
  const int u = static_cast<int>(wide.size());
  // UTF-8 and GB18030 hold every character; they reject only lone surrogates, and the
  // platform refuses a used-default flag for them.
  const bool unicodeTarget = codePage == CP_UTF8 || codePage == kGb18030CodePage;
  const DWORD flags = unicodeTarget ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultFlag = unicodeTarget ? nullptr : &usedDefault;
  const int m = ::WideCharToMultiByte(codePage, flags, wide.data(), u, nullptr, 0, nullptr, usedDefaultFlag);
  if (m <= 0 || usedDefault) return false;
  out->assign(static_cast<std::size_t>(m), 0);
  const int written = ::WideCharToMultiByte(codePage, flags, wide.data(), u, reinterpret_cast<char*>(out->data()),
                                            m, nullptr, usedDefaultFlag);
  return written == m && !usedDefault;
}

// Where the platform has no GB18030 converter its two-byte part, which is GBK, is
// still converted; anything needing its four-byte forms then fails as unknown input.
unsigned Available(unsigned codePage) {
  if (codePage == kGb18030CodePage && !::IsValidCodePage(kGb18030CodePage)) return kGbkCodePage;
  return codePage;
}

}  // namespace

ByteBlock ConvertCharset(const ByteBlock& bytes, std::string_view fromCharset, std::string_view toCharset) {
  if (bytes.empty()) return {};
  const unsigned from = Available(CodePageForCharset(fromCharset)), to = Available(CodePageForCharset(toCharset));
  if (from == 0 || to == 0) return {};
  std::wstring wide;
  ByteBlock out;
  if (!Decode(bytes, from, &wide) || !Encode(wide, to, &out)) return {};
  return out;
}

}  // namespace http
