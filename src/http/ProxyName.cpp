// Naming the proxy for WinHTTP's session.
#include "http/ProxyName.h"

namespace http {

Text ProxyNameFor(std::string_view proxy, bool secure) {
  if (proxy.empty()) return {};
  return secure ? Text(proxy) : ConcatText("http=", proxy);
}

}  // namespace http
