// The sitemap's download over the network floor's GET and its decoding through the platform's
// code pages.
#include "intake/SitemapDownload.h"

#include "base/Encoding.h"
#include "intake/SitemapFetchDocument.h"

SitemapHarvest DownloadSitemap(std::string_view address, const HarvestControl& control) {
  try {
    const http::Cancellation* cancel = control.cancel;
    return HarvestSitemap(
        address,
        [cancel](std::string_view a, const DocumentLimit& limit) { return FetchDocument(a, limit, cancel); },
        LocationCodec{&Utf8FromCodePage, &GbkFromUtf8OrPercent}, control);
  } catch (...) {
    SitemapHarvest failed;
    failed.fetchFailure = Text(kOutOfMemory);
    return failed;
  }
}
