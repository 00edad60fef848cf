// The kept session: the same exchange as HttpRequest, with the session left open.
#include "http/HttpSession.h"

#include "http/Exchange_win.h"

namespace http {

struct HttpSession::Kept {
  ExchangeSite site;
};

HttpSession::HttpSession() : kept_(std::make_unique<Kept>()) {}

HttpSession::~HttpSession() = default;

Text HttpSession::Request(std::string_view url, int method, std::string_view body, HttpOptions& options) {
  return ExchangeIn(kept_->site, true, url, method, body, options);
}

Text HttpSession::Request(std::string_view url, int method, std::string_view body) {
  HttpOptions dropped;
  return Request(url, method, body, dropped);
}

}  // namespace http
