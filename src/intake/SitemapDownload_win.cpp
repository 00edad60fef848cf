// The sitemap's download over WinINet and its decoding through the platform's code pages.
#include "intake/SitemapDownload.h"

#include "intake/ImportTextCodec.h"
#include "intake/SitemapFetchDocument.h"

SitemapHarvest DownloadSitemap(std::string_view address, const HarvestControl& control) {
  try {
    const HarvestCancel* cancel = control.cancel;
    return HarvestSitemap(
        address,
        [cancel](std::string_view a, const DocumentLimit& limit) { return FetchDocument(a, limit, cancel); },
        LocationCodec{&Utf8FromCodePage, &GbkFromUtf8}, control);
  } catch (...) {
    SitemapHarvest failed;
    failed.fetchFailure = Text(kOutOfMemory);
    return failed;
  }
}
