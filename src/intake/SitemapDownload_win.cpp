// The sitemap's download over WinINet and its decoding through the platform's code pages.
#include "intake/SitemapDownload.h"

#include "intake/ImportTextCodec.h"
#include "intake/SitemapFetchDocument.h"

SitemapHarvest DownloadSitemap(std::string_view address) {
  try {
    return HarvestSitemap(
        address,
        [](std::string_view a) {
          FetchedDocument doc;
          doc.body = FetchDocument(a, &doc.failure);
          return doc;
        },
        LocationCodec{&Utf8FromCodePage, &GbkFromUtf8});
  } catch (...) {
    SitemapHarvest failed;
    failed.fetchFailure = "内存不足";
    return failed;
  }
}
