// The charset stage of a request: a page that declares a charset other than GBK near
// its start is returned converted to GBK.
#pragma once

#include <string_view>

#include "base/Text.h"

namespace http {

class RegexObject;
class RegexOnDemand;

// A meta tag's charset name, as the service's expression syntax writes it (group 1).
inline constexpr std::string_view kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
// Only the start of a page is searched for the declaration.
inline constexpr int kCharsetSearchBytes = 1024;

// The two declared names that mean the page is already Text (compared exactly).
[[nodiscard]] inline bool IsNativeCharset(std::string_view name) { return name == "gbk" || name == "gb2312"; }

// Whether `head` holds "<meta" in any letter case, byte for byte: where it does not,
// the charset pattern cannot match (each of those characters comes from that one byte).
[[nodiscard]] bool MayDeclareCharset(std::string_view head);

// The page text for a body: the body's bytes up to its first zero byte, or the whole
// body decoded from the charset its meta tag declares.
[[nodiscard]] Text DecodePageText(const ByteBlock& body, RegexObject& regex);
// The same with the regular-expression object (and COM) made only for a body that
// may declare a charset.
[[nodiscard]] Text DecodePageText(const ByteBlock& body, RegexOnDemand& regex);

// The body decoded from `charset` into GBK by the ADO stream; empty when the stream
// is missing or its automation interface fails.
[[nodiscard]] bool DecodeWithAdoStream(const ByteBlock& body, const Text& charset, Text* text);
// The same through the platform's charset table (MLang) and code-page converter.
[[nodiscard]] bool DecodeWithCodePage(const ByteBlock& body, const Text& charset, Text* text);

}  // namespace http
