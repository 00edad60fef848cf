// The two ways of filling the URL list: a dropped text file and the sitemap fetch.
#pragma once

#include <string_view>

// The drop target's file-dropped handler: the dropped paths, one alone or each
// followed by CR LF.
void ImportDroppedFile(std::string_view droppedPaths);
// The click handler of the fetch button.
void FetchSitemap();
