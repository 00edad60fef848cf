// What one press of the fetch button finds: the document fetched (and, for a sitemap
// index, each child), its locations decoded to GBK rows, and what failed on the way.
// Pure: the download and the code-page conversions are handed in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "intake/SitemapLocations.h"
#include "intake/SitemapMatch.h"

struct FetchedDocument {
  ByteBlock body;
  Text failure;  // why the fetch failed, shown after "获取sitemap失败："; empty when it worked
};
using DocumentFetcher = std::function<FetchedDocument(std::string_view address)>;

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
