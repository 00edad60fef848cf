// The sitemap's GET over WinINet, declared without platform headers.
#pragma once

#include <string_view>

#include "base/Text.h"
#include "intake/HarvestCancel.h"
#include "intake/SitemapHarvest.h"
#include "intake/SitemapLimits.h"

// The document at the address (cut before "#") within its limit: its body, only ever
// whole (or, with cutAtLimit, its first maxBytes, `cut` set when more followed), or the
// failure's cause: "HTTP 404", a WinINet error, a body that ended short of its
// Content-Length, a body past maxBytes (SitemapTooLargeText: not read on, and not read
// at all when its Content-Length says so), the deadline passed however slowly the
// bytes came (DownloadDeadlineText), "内存不足". A cancel ends the wait for it at once
// with the failure kFetchCancelled ("已取消"). HTTP/1.1: the process's connections to a
// server are kept open and taken again by the next request to it. The download runs on
// a thread of its own, left behind when the deadline or a cancel comes first (it stops
// at the next piece of the body it reads). Safe to call from any thread; the root
// internet handle is shared by the process.
[[nodiscard]] FetchedDocument FetchDocument(std::string_view address, const DocumentLimit& limit,
                                            const HarvestCancel* cancel = nullptr);
// The same within a sitemap's limits (kSitemapLimit), the body alone; the failure's
// cause when asked for.
[[nodiscard]] ByteBlock FetchDocument(std::string_view address, Text* failure = nullptr,
                                      const HarvestCancel* cancel = nullptr);
