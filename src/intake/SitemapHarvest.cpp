// Fetching a sitemap (and an index's children) and turning its locations into rows.
#include "intake/SitemapHarvest.h"

#include "intake/SitemapGunzip.h"

namespace {

// Inflates a gzip body in place; false when it carries the signature but cannot be read.
bool Inflate(ByteBlock& body) {
  const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
  if (!LooksGzipped(bytes)) return true;
  GunzipResult inflated = Gunzip(bytes);
  if (!inflated.ok) return false;
  body = std::move(inflated.bytes);
  return true;
}

// Fetches and inflates one document; the cause of a failure, or empty.
Text FetchInflated(std::string_view address, const DocumentFetcher& fetch, ByteBlock& body) {
  FetchedDocument doc = fetch(address);
  if (!doc.failure.empty()) return doc.failure;
  body = std::move(doc.body);
  if (!Inflate(body)) return "gzip 数据无法解压";
  return {};
}

}  // namespace

SitemapHarvest HarvestSitemap(std::string_view address, const DocumentFetcher& fetch, const LocationCodec& codec) {
  SitemapHarvest harvest;
  DocumentLocations top;
  {
    ByteBlock body;
    harvest.fetchFailure = FetchInflated(address, fetch, body);
    if (!harvest.fetchFailure.empty()) return harvest;
    top = ExtractLocations(body, codec);
  }
  harvest.patternRejected = top.patternRejected;
  if (!top.isIndex || top.patternRejected) {
    harvest.matches = std::move(top.matches);
    harvest.rows = std::move(top.locations);
    return harvest;
  }
  // A sitemap index: its locations name sitemaps, whose own locations are the rows.
  for (std::size_t i = 0; i < top.locations.size(); ++i) {
    const std::string_view child = top.locations[i];
    ByteBlock body;
    Text cause = FetchInflated(child, fetch, body);
    DocumentLocations found;
    if (cause.empty()) {
      found = ExtractLocations(body, codec);
      if (found.isIndex) cause = "又是一个sitemap索引，不再继续获取";
    }
    body = ByteBlock();
    if (!cause.empty()) {
      harvest.skippedChildren.push_back({Text(child), std::move(cause)});
      continue;
    }
    harvest.matches.insert(harvest.matches.end(), found.matches.begin(), found.matches.end());
    harvest.rows.Append(found.locations);
  }
  return harvest;
}
