// A sitemap's document over the network floor's GET, its failures worded as the fetch
// tells them.
#pragma once

#include <string_view>

#include "base/Text.h"
#include "http/Verbs.h"
#include "intake/SitemapFetch.h"
#include "intake/SitemapLimits.h"

// The document at the address within its limit (http::GetDocument): its body, only ever
// whole (or, with cutAtLimit, its first maxBytes, `cut` set when more followed), or the
// failure's cause: "HTTP 404", a WinINet error, a body that ended short of its
// Content-Length, a body past maxBytes (SitemapTooLargeText), the deadline passed
// (FetchDeadlineText), "内存不足", and for a cancel, which ends the wait at once,
// kFetchCancelled ("已取消").
[[nodiscard]] FetchedDocument FetchDocument(std::string_view address, const DocumentLimit& limit,
                                            const http::Cancellation* cancel = nullptr);
// The same within a sitemap's limits (kSitemapLimit), the body alone; the failure's
// cause when asked for.
[[nodiscard]] ByteBlock FetchDocument(std::string_view address, Text* failure = nullptr,
                                      const http::Cancellation* cancel = nullptr);
