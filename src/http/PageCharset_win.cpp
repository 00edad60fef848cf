// The charset stage: find the declared charset with the regular-expression service and
// decode the page from it, through Adodb.Stream where that works, else through MLang.
#include <windows.h>
#include <mlang.h>

#include <cstring>

#include "base/Encoding.h"
#include "base/WinHandles_win.h"
#include "http/Automation_win.h"
#include "http/PageCharset.h"
#include "http/RegexObject_win.h"

namespace http {
namespace {

// IMultiLanguage2's interface id; the import libraries here do not carry it.
constexpr IID kIidMultiLanguage2 = {0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

constexpr long kAdTypeBinary = 1;
constexpr long kAdTypeText = 2;
constexpr long kAdModeReadWrite = 3;

// The whole body, past any zero byte, as a one-dimensional byte array.
Variant ByteArrayVariant(const ByteBlock& body) {
  Variant v;
  SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(body.size()));
  if (!array) return v;
  void* data = nullptr;
  if (SUCCEEDED(::SafeArrayAccessData(array, &data))) {
    if (!body.empty()) std::memcpy(data, body.data(), body.size());
    ::SafeArrayUnaccessData(array);
  }
  VARIANT* raw = v.put();
  raw->vt = VT_ARRAY | VT_UI1;
  raw->parray = array;
  return v;
}

// A Text ends at its first zero byte, as a page's text does before decoding.
Text TextUpToZero(Text text) {
  const std::size_t zero = text.find('\0');
  if (zero != Text::npos) text.resize(zero);
  return text;
}

}  // namespace

bool DecodeWithAdoStream(const ByteBlock& body, const Text& charset, Text* text) {
  ComPtr<IDispatch> stream = CreateAutomationObject(L"Adodb.Stream");
  if (!stream) return false;
  Variant bytes = ByteArrayVariant(body);
  // Every step runs even when one fails; only the read decides.
  PutProperty(stream.get(), L"Type", Variant::Int(kAdTypeBinary));
  PutProperty(stream.get(), L"Mode", Variant::Int(kAdModeReadWrite));
  CallMethod(stream.get(), L"Open", nullptr);
  CallMethod(stream.get(), L"Write", bytes, nullptr);
  PutProperty(stream.get(), L"Position", Variant::Int(0));
  PutProperty(stream.get(), L"Type", Variant::Int(kAdTypeText));
  const bool charsetSet = PutProperty(stream.get(), L"Charset", Variant::String(Utf16FromGbk(charset)));
  Variant result;
  const bool read = CallMethod(stream.get(), L"ReadText", &result);
  CallMethod(stream.get(), L"Close", nullptr);
  if (!charsetSet || !read) return false;
  *text = TextUpToZero(GbkFromUtf16(result.AsString()));
  return true;
}

bool DecodeWithCodePage(const ByteBlock& body, const Text& charset, Text* text) {
  ComPtr<IMultiLanguage2> mlang;
  if (FAILED(::CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kIidMultiLanguage2,
                                reinterpret_cast<void**>(mlang.put())))) {
    return false;
  }
  Variant name = Variant::String(Utf16FromGbk(charset));  // owns the BSTR
  MIMECSETINFO info{};
  if (FAILED(mlang->GetCharsetInfo(name.get()->bstrVal, &info)) || info.uiInternetEncoding == 0) return false;

  // A page that is not valid in its declared charset is still shown, with the
  // platform's replacement characters, as the stream would show it.
  if (body.empty()) {
    text->clear();
    return true;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
  std::wstring wide = Utf16FromCodePage(bytes, info.uiInternetEncoding);
  if (wide.empty()) return false;
  if (wide.front() == 0xFEFF) wide.erase(0, 1);  // a byte-order mark is no character
  *text = TextUpToZero(GbkFromUtf16(wide));
  return true;
}

Text DecodePageText(const ByteBlock& body, RegexOnDemand& regex) {
  Text text = BytesToText(body);
  const Text head = TextLeft(text, kCharsetSearchBytes);
  // Most answers (the services' JSON) hold no meta tag at all; for them the pattern
  // cannot match, and neither COM nor the regular-expression service is started.
  if (!MayDeclareCharset(head)) return text;
  RegexObject& service = regex.Get();
  // The regex object holds COM for the thread already; this adds a paired reference.
  const ScopedCoInit com;
  if (service.Execute(Text(kCharsetPattern), head)) {
    const Text charset = service.SubMatchText(1, 1);
    if (!charset.empty() && !IsNativeCharset(charset)) {
      Text decoded;
      if (DecodeWithAdoStream(body, charset, &decoded) || DecodeWithCodePage(body, charset, &decoded)) {
        text = std::move(decoded);
      }
    }
  }
  return text;
}

Text DecodePageText(const ByteBlock& body, RegexObject& regex) {
  RegexOnDemand given(regex);
  return DecodePageText(body, given);
}

}  // namespace http
