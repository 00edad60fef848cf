// The sitemap's download over the network floor's GET and its decoding through the platform's
// code pages.
#include "intake/SitemapFetchOnline.h"

#include "base/Encoding.h"
#include "intake/SitemapFetchDocument.h"

FetchedSitemap FetchSitemapOnline(std::string_view address, const FetchControl& control) {
  try {
    const http::Cancellation* cancel = control.cancel;
    return FetchSitemapWith(
        address,
        [cancel](std::string_view a, const DocumentLimit& limit) { return FetchDocument(a, limit, cancel); },
        LocationCodec{&Utf8FromCodePage, &GbkFromUtf8OrPercent}, control);
  } catch (...) {
    FetchedSitemap failed;
    failed.fetchFailure = Text(kOutOfMemory);
    return failed;
  }
}
