// What one press of the fetch button finds: the document fetched (and, for a sitemap
// index, each child), its locations decoded to GBK rows, and what failed on the way.
// Pure: the download and the code-page conversions are handed in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/PackedTexts.h"
#include "base/Text.h"
#include "intake/SitemapMatch.h"

struct FetchedDocument {
  ByteBlock body;
  Text failure;  // why the fetch failed, shown after "获取sitemap失败："; empty when it worked
};
using DocumentFetcher = std::function<FetchedDocument(std::string_view address)>;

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

// Searches the document's bytes (already inflated) and decodes its locations.
[[nodiscard]] DocumentLocations ExtractLocations(const ByteBlock& document, const LocationCodec& codec);

struct SitemapHarvest {
  bool patternRejected = false;
  Text fetchFailure;  // the document itself could not be fetched or inflated
  std::vector<SitemapMatch> matches;
  PackedTexts rows;
  struct SkippedChild {
    Text address;
    Text cause;
  };
  std::vector<SkippedChild> skippedChildren;
};

// Fetches the address; a sitemap index is followed one level, each child's locations
// listed in order, a child that fails skipped and recorded.
[[nodiscard]] SitemapHarvest HarvestSitemap(std::string_view address, const DocumentFetcher& fetch,
                                            const LocationCodec& codec);
