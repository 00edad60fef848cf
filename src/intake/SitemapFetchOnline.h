// A sitemap fetched and searched from start to end on the calling thread: the document
// (and, for an index, each of its sitemaps, a few at once; for a site, the sitemaps its
// robots.txt names), inflated and decoded to GBK rows. The fetch button runs it on a
// thread of its own; the console program calls it directly.
#pragma once

#include <string_view>

#include "intake/SitemapFetch.h"

// Never throws: running out of memory is a fetch failure like any other. The control's
// cancel also reaches the downloads in flight: the fetch stops waiting for them at
// once, and they stop at their next piece. Each download keeps to its limits (the
// control's sitemapLimit and robotsLimit).
[[nodiscard]] FetchedSitemap FetchSitemapOnline(std::string_view address, const FetchControl& control = {});
