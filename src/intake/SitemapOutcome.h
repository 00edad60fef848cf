// What the user is told of a sitemap's fetch, the same words in the window's boxes
// and on the console program's standard error; an address's user name and password
// show as "***".
#pragma once

#include <cstddef>

#include "base/Text.h"
#include "intake/SitemapFetch.h"

// Why the fetch gave no rows ("获取sitemap失败：…", the pattern, no match), or empty
// when it gave rows. The window shows it with the error icon; the console exits 4.
[[nodiscard]] Text SitemapFailureText(const FetchedSitemap& fetched);
// "成功匹配:N条" for the rows put in the list.
[[nodiscard]] Text SitemapCountText(std::size_t rows);
// The children of an index that could not be fetched, at most 20 named, the rest
// counted; empty when there were none.
[[nodiscard]] Text SkippedChildrenText(const FetchedSitemap& fetched);
// For a fetch of a site, the sitemaps whose locations were read, at most 20 named,
// the rest counted; empty for a fetch of one sitemap's address.
[[nodiscard]] Text SitemapSourcesText(const FetchedSitemap& fetched);
// The window's count message: the count, then the sitemaps a site's fetch used and
// the skipped children, each on lines of their own.
[[nodiscard]] Text SitemapCountMessage(std::size_t rows, const FetchedSitemap& fetched);
