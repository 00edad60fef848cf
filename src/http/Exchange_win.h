// The one exchange behind HttpRequest and HttpSession, over a session handle that the
// caller keeps or lets the call close.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <string>
#include <string_view>

#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "http/DeadlineThread.h"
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

// Where exchanges are made: the session kept between them and the thread they run on.
struct ExchangeSite {
  SessionSlot session;
  DeadlineThread thread;
};

// What an exchange makes of the answer's body besides responseBytes.
enum class AnswerText {
  kPage,       // the page text (DecodePageText), returned
  kBytesOnly,  // nothing: the charset stage does not run and the result is empty
};

// Opens the site's session if it has none (or one for another proxy), makes the
// exchange on the site's thread, closes its request and connection, and then the session
// too unless keepSession: a kept session keeps its connections open for the next
// exchange. An exchange left behind at its deadline takes the session with it (the
// next exchange opens another) and closes it when it ends.
Text ExchangeIn(ExchangeSite& site, bool keepSession, std::string_view url, int method, std::string_view body,
                HttpOptions& options, AnswerText answerText = AnswerText::kPage);

}  // namespace http
