// What one fetch of a sitemap finds: the document fetched (and, for a sitemap index,
// each child), its locations decoded to GBK rows, and what failed on the way. The
// address may also name a site; its sitemaps are then found through robots.txt.
// Pure: the download and the code-page conversions are handed in.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "base/PackedTexts.h"
#include "base/Text.h"
#include "http/Verbs.h"
#include "intake/SitemapLimits.h"
#include "intake/SitemapLocations.h"
#include "intake/SitemapMatch.h"

struct FetchedDocument {
  ByteBlock body;
  Text failure;  // why the fetch failed, shown after "获取sitemap失败："; empty when it worked
  // The body stops at the limit (DocumentLimit::cutAtLimit): the rest was left unread.
  bool cut = false;
};
// Fetches one document within its limit: no more than maxBytes of it read (a longer one
// fails with SitemapTooLargeText, or with cutAtLimit is cut there), and none of it after
// its deadline (it fails with FetchDeadlineText). Called from several threads at once
// while an index's children come in.
using DocumentFetcher = std::function<FetchedDocument(std::string_view address, const DocumentLimit& limit)>;

// Documents fetched (or failed) out of those known so far.
struct FetchProgress {
  std::size_t done = 0;
  std::size_t total = 0;
};

// What the caller hands a fetch besides the address.
struct FetchControl {
  // Told at the start (0 of 1), after each document, and when an index's children (or
  // robots.txt's sitemaps) become known, in the same call as the document that named
  // them. Calls never overlap and the counts never go back; a call comes from whichever
  // thread finished the document, the caller's or one of the fetch's own. None comes
  // after a cancel.
  std::function<void(const FetchProgress&)> progress;
  // Once cancelled, no further request starts; the fetch returns as soon as the
  // requests in flight end, with `cancelled` set and nothing else in it. It must outlive
  // the fetch.
  const http::Cancellation* cancel = nullptr;
  // How many documents are fetched at once: an index's children, robots.txt's sitemaps.
  int parallel = 4;
  // What a sitemap document and a robots.txt may take (the program's limits; a test may
  // shorten the deadlines).
  DocumentLimit sitemapLimit = kSitemapLimit;
  DocumentLimit robotsLimit = kRobotsLimit;
};

struct FetchedSitemap {
  bool patternRejected = false;
  bool cancelled = false;
  Text fetchFailure;  // the document itself could not be fetched or inflated
  std::vector<SitemapMatch> matches;
  PackedTexts rows;
  struct SkippedChild {
    Text address;
    Text cause;
  };
  // Sitemaps that failed and were left out: an index's children and, for a site, the
  // sitemaps its robots.txt names.
  std::vector<SkippedChild> skippedChildren;
  // The site's root ("https://example.com") when the address named a site, else empty.
  Text site;
  // The sitemaps whose locations were read, in order: for a site those robots.txt names
  // (or its /sitemap.xml), otherwise the address itself once it was fetched.
  std::vector<Text> sitemaps;
};

// Fetches the address; a sitemap index is followed one level, each child's locations
// listed in the index's order, a child that fails skipped and recorded. For a site
// (see SiteRoot) robots.txt is read first (its first kRobotsMaxBytes) and every sitemap
// it names is fetched so, their rows merged in order with each location once; without
// a Sitemap line the site's /sitemap.xml is taken, and when that fails too,
// fetchFailure says so. A document past kSitemapMaxBytes, downloaded or inflated, fails
// with "sitemap 超过 50 MB" (a child is skipped with it); running out of memory for one
// reads "内存不足".
[[nodiscard]] FetchedSitemap FetchSitemapWith(std::string_view address, const DocumentFetcher& fetch,
                                            const LocationCodec& codec, const FetchControl& control = {});

// The same for a sitemap already in hand, a dropped file's bytes (plain or gzip): name
// stands for its address in what the fetch tells (sitemaps); an index's children are
// fetched as they are for a fetched index. The body has the same limit as a download.
[[nodiscard]] FetchedSitemap FetchSitemapBody(std::string_view name, ByteBlock body, const DocumentFetcher& fetch,
                                                const LocationCodec& codec, const FetchControl& control = {});
