// A document's encoding, its search and the decoding of each location to a row.
#include "intake/SitemapLocations.h"

#include "base/Encoding.h"
#include "intake/ByteSearch.h"
#include "intake/ImportText.h"
#include "intake/SitemapExtract.h"
#include "intake/UrlRow.h"
#include "intake/XmlText.h"

namespace {

// Markup, a reference, a control byte or a non-ASCII byte: the location needs more than
// a copy. Printable ASCII reads the same in every charset a sitemap may declare (a
// stateful one such as ISO-2022-JP switches only with an escape byte), and in GBK.
bool NeedsDecoding(std::string_view raw) { return bytesearch::HasSpecial(raw.data(), raw.data() + raw.size()); }

// A location through the charset and the XML decoding, on its way to GBK.
Text DecodeLocation(std::string_view trimmed, const DocumentEncoding& encoding, const LocationCodec& codec) {
  std::string utf8;
  if (encoding.kind == DocumentEncoding::Kind::kCodePage) {
    utf8 = codec.utf8FromCodePage(trimmed, encoding.codePage);
  } else {
    utf8.assign(trimmed);
  }
  const std::string decoded = DecodeXmlContent(utf8);
  return IsPlainAscii(decoded) ? Text(decoded) : codec.gbkFromUtf8(decoded);
}

void AddLocation(PackedTexts& out, std::string_view raw, const DocumentEncoding& encoding,
                 const LocationCodec& codec, ExtractMethod method) {
  const std::string_view trimmed = TrimXmlSpace(raw);
  if (trimmed.empty()) return;
  if (method == ExtractMethod::kFast && !NeedsDecoding(trimmed)) {
    out.Add(trimmed);
    return;
  }
  const Text location = DecodeLocation(trimmed, encoding, codec);
  if (location.empty()) return;
  // A line break written as a reference (&#13;&#10;) or as it is stays inside the
  // location once it is decoded and trimmed.
  if (HasControlCharacter(location)) {
    out.Add(OneLineRow(location));
  } else {
    out.Add(location);
  }
}

}  // namespace

DocumentLocations ExtractLocations(const ByteBlock& document, const LocationCodec& codec, ExtractMethod method) {
  DocumentLocations result;
  const std::string_view bytes(reinterpret_cast<const char*>(document.data()), document.size());
  const DocumentEncoding encoding = DetectDocumentEncoding(bytes);
  std::string converted;
  std::string_view text = bytes.substr(encoding.bomLength);
  if (encoding.kind == DocumentEncoding::Kind::kUtf16Le || encoding.kind == DocumentEncoding::Kind::kUtf16Be) {
    converted = Utf8FromUtf16Bytes(text, encoding.kind == DocumentEncoding::Kind::kUtf16Be);
    text = converted;
  } else {
    // The document is a text, and a text ends at a zero byte.
    text = text.substr(0, static_cast<std::size_t>(bytesearch::Find(text.data(), text.data() + text.size(), '\0') - text.data()));
  }
  if (method == ExtractMethod::kFast) {
    ScanLocations(text, result.matches);
  } else if (FindLocations(text, result.matches) == LocationSearch::kPatternRejected) {
    result.patternRejected = true;
    return result;
  }
  result.isIndex = IsSitemapIndex(text);
  std::size_t total = 0;
  for (const SitemapMatch& match : result.matches) total += static_cast<std::size_t>(match.location.length);
  result.locations.Reserve(result.matches.size(), total);
  for (const SitemapMatch& match : result.matches) {
    AddLocation(result.locations, LocationBytes(text, match), encoding, codec, method);
  }
  return result;
}
