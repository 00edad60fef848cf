// The proxy name a request's session is opened with.
#pragma once

#include <string_view>

#include "base/Text.h"

namespace http {

// Empty without a proxy; for a plain-http URL the proxy is named for http only
// ("http=" in front), for a secure URL it is named as given. Windows reads the
// "scheme=" form; Wine 8's WinHTTP does not (it takes "http=host" as the host name),
// so under Wine only secure URLs reach a proxy.
[[nodiscard]] Text ProxyNameFor(std::string_view proxy, bool secure);

}  // namespace http
