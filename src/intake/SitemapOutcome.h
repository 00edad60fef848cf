// What the user is told of a sitemap's harvest, the same words in the window's boxes
// and on the console program's standard error; an address's user name and password
// show as "***".
#pragma once

#include <cstddef>

#include "base/Text.h"
#include "intake/SitemapHarvest.h"

// Why the harvest gave no rows ("获取sitemap失败：…", the pattern, no match), or empty
// when it gave rows. The window shows it with the error icon; the console exits 4.
[[nodiscard]] Text SitemapFailureText(const SitemapHarvest& harvest);
// "成功匹配:N条" for the rows put in the list.
[[nodiscard]] Text SitemapCountText(std::size_t rows);
// The children of an index that could not be fetched, at most 20 named, the rest
// counted; empty when there were none.
[[nodiscard]] Text SkippedChildrenText(const SitemapHarvest& harvest);
// For a harvest of a site, the sitemaps whose locations were read, at most 20 named,
// the rest counted; empty for a harvest of one sitemap's address.
[[nodiscard]] Text SitemapSourcesText(const SitemapHarvest& harvest);
// The window's count message: the count, then the sitemaps a site's harvest used and
// the skipped children, each on lines of their own.
[[nodiscard]] Text SitemapCountMessage(std::size_t rows, const SitemapHarvest& harvest);
