// Telling a sitemap from a text file of URLs by its start: a dropped file whose root
// element is a sitemap's is read as a fetched sitemap is; any other file is read as lines.
#pragma once

#include <cstddef>
#include <string_view>

// How much of a file's start is looked at (and, for a gzip file, how much of what it
// inflates to).
inline constexpr std::size_t kSitemapSniffBytes = 16 * 1024;

// True when the bytes (the whole file, or its first kSitemapSniffBytes) are a sitemap:
// the root element is <urlset> or <sitemapindex> (any prefix or case), with nothing
// before it but a byte-order mark, white space, the XML declaration, comments and a
// doctype; in UTF-8 or another 8-bit charset, in UTF-16 with its mark, or inside gzip.
// Gzip data that cannot be inflated from its start counts as a sitemap too: read as
// lines it would give rows of binary bytes, while its fetch says why it fails.
[[nodiscard]] bool LooksLikeSitemap(std::string_view head);
