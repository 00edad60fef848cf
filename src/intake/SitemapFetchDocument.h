// The sitemap's plain HTTP/1.0 GET over WinINet, declared without platform headers.
#pragma once

#include <string_view>

#include "base/Text.h"

// The body of the document at the address (cut before "#"), empty on any failure; the
// failure's cause, when asked for, names what went wrong ("HTTP 404", a WinINet error,
// a body that ended short of its Content-Length). A body is only ever returned whole.
// Safe to call from any thread; the root internet handle is shared by the process.
[[nodiscard]] ByteBlock FetchDocument(std::string_view address, Text* failure = nullptr);
