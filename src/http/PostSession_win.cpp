// The POST verb: the exchange of HttpRequest over a kept session, its answer handed back
// as bytes with its status and the headers asked for.
#include "http/Verbs.h"

#include <algorithm>
#include <limits>

#include "http/Exchange_win.h"
#include "http/Headers.h"

namespace http {
namespace {

// The exchange's 0 means "no limit given" (a default); a request's limit is never that.
int WholeSeconds(std::chrono::seconds limit) {
  return static_cast<int>(std::clamp<std::chrono::seconds::rep>(limit.count(), 1, std::numeric_limits<int>::max()));
}

}  // namespace

struct PostSession::Kept {
  ExchangeSite site;
};

PostSession::PostSession() : kept_(std::make_unique<Kept>()) {}

PostSession::~PostSession() = default;

PostAnswer PostSession::Post(const PostRequest& request) {
  // No cookies (none are kept or sent), no proxy, no credentials: only the limits and the
  // content type are the request's own.
  HttpOptions options;
  options.contentType = Text(request.contentType);
  options.maxBodyBytes = static_cast<int>(
      std::clamp<std::size_t>(request.maxAnswerBytes, 1, static_cast<std::size_t>(std::numeric_limits<int>::max())));
  options.deadlineSeconds = WholeSeconds(request.deadline);
  options.timeoutSeconds = WholeSeconds(request.silentPhaseLimit);
  (void)ExchangeIn(kept_->site, true, request.url, kMethodPost, request.body, options, AnswerText::kBytesOnly);

  PostAnswer answer;
  answer.statusText = std::move(options.statusText);
  answer.status = options.statusCode;
  answer.body = std::move(options.responseBytes);
  answer.headers.reserve(request.headersWanted.size());
  for (const std::string_view name : request.headersWanted) {
    answer.headers.push_back(HeaderValue(options.responseHeaders, name));
  }
  return answer;
}

}  // namespace http
