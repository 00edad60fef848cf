// A WinHTTP session kept over many requests, so that consecutive requests to the same
// host go over its open keep-alive connections instead of a new TCP (and TLS) handshake
// each. Each request is the same exchange as HttpRequest, on the wire and in its
// outputs and failure texts. One thread at a time; a session per worker thread.
#pragma once

#include <memory>
#include <string_view>

#include "base/Text.h"
#include "http/HttpRequest.h"

namespace http {

class HttpSession {
 public:
  HttpSession();
  // Closes the session and its open connections.
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // As HttpRequest; the session is opened on first use (and again after it could not
  // be, or for another proxy).
  Text Request(std::string_view url, int method, std::string_view body, HttpOptions& options);
  Text Request(std::string_view url, int method = kMethodGet, std::string_view body = {});

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

}  // namespace http
