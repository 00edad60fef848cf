// One sitemap document's locations: the search over its text (after its encoding is
// known) and each location decoded to a GBK row. Pure: the code-page conversions are
// handed in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/PackedTexts.h"
#include "base/Text.h"
#include "intake/SitemapMatch.h"

// The conversions a location needs on its way to a row.
struct LocationCodec {
  // Bytes in a Windows code page to UTF-8.
  std::function<std::string(std::string_view bytes, unsigned codePage)> utf8FromCodePage;
  // UTF-8 to GBK Text; a character GBK lacks is percent-encoded, as a URL may carry it.
  std::function<Text(std::string_view utf8)> gbkFromUtf8;
};

// The locations of one document.
struct DocumentLocations {
  bool patternRejected = false;
  bool isIndex = false;
  std::vector<SitemapMatch> matches;  // offsets into the searched text (UTF-8 for a UTF-16 document)
  PackedTexts locations;              // decoded, trimmed, empty ones left out
};

// How the locations are found and decoded; both ways give the same result.
enum class ExtractMethod {
  kFast,  // the plain tag scan; a location of plain printable ASCII is copied as it stands
  kFull,  // the expression through Boost.Regex; every location through the XML and charset decoding
};

// Searches the document's bytes (already inflated) and decodes its locations.
[[nodiscard]] DocumentLocations ExtractLocations(const ByteBlock& document, const LocationCodec& codec,
                                                 ExtractMethod method = ExtractMethod::kFast);
