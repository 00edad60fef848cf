// The sitemap's GET over WinINet, declared without platform headers.
#pragma once

#include <string_view>

#include "base/Text.h"
#include "intake/HarvestCancel.h"

// The body of the document at the address (cut before "#"), empty on any failure; the
// failure's cause, when asked for, names what went wrong ("HTTP 404", a WinINet error,
// a body that ended short of its Content-Length). A body is only ever returned whole.
// HTTP/1.1: the process's connections to a server are kept open and taken again by the
// next request to it. A cancel seen before the request is sent or between the chunks
// of the body ends the download with the failure kFetchCancelled ("已取消").
// Safe to call from any thread; the root internet handle is shared by the process.
[[nodiscard]] ByteBlock FetchDocument(std::string_view address, Text* failure = nullptr,
                                      const HarvestCancel* cancel = nullptr);
