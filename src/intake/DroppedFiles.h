// Files dropped on the window that hold sitemaps (sitemap.xml, sitemap.xml.gz saved on
// disk): told from text files of URLs by their start, and read as a fetched sitemap is.
#pragma once

#include <string>
#include <vector>

#include "intake/SitemapFetch.h"

// True when some file of the drop is a sitemap (LooksLikeSitemap over its first
// kSitemapSniffBytes); a file that cannot be opened is none. Reads only the starts.
[[nodiscard]] bool DropHoldsSitemap(const std::vector<std::wstring>& paths);

// Every file of the drop in turn, on the calling thread: a sitemap's locations as a
// fetch takes them (an index's children fetched, a few at once), any other file's lines
// as ReadDroppedFiles reads them, the rows in the files' order. A drop of one file fails
// as a fetch does (fetchFailure); in a drop of several, a sitemap file that could not
// be read is named with its cause in skippedChildren and the others still give their
// rows. The progress counts the documents of every file; a cancel ends it as it ends a
// fetch. Never throws.
[[nodiscard]] FetchedSitemap FetchDroppedDocuments(const std::vector<std::wstring>& paths,
                                                 const FetchControl& control = {});
