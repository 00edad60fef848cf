// The one exchange behind HttpRequest and HttpSession, over a session handle that the
// caller keeps or lets the call close.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <string>
#include <string_view>

#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "http/HttpRequest.h"

namespace http {

inline void CloseWinHttp(HINTERNET handle) { ::WinHttpCloseHandle(handle); }
using UniqueWinHttp = UniqueHandle<HINTERNET, CloseWinHttp>;

// A WinHTTP session and the proxy it was opened for; empty until the first exchange.
struct SessionSlot {
  UniqueWinHttp handle;
  std::wstring proxyName;
  bool viaProxy = false;
};

// Opens the slot's session if it has none (or one for another proxy), makes the
// exchange, closes its request and connection, and then the session too unless
// keepSession: a kept session keeps its connections open for the next exchange.
Text ExchangeIn(SessionSlot& slot, bool keepSession, std::string_view url, int method, std::string_view body,
                HttpOptions& options);

}  // namespace http
