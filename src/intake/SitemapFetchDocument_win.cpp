// The sitemap fetch's documents over http::GetDocument, which runs on the platform.
#include "intake/SitemapFetchDocument.h"

namespace {

// The network floor says which limit a GET passed; the fetch says it in a sitemap's terms.
Text FailureText(const http::GotDocument& got, const DocumentLimit& limit) {
  switch (got.failure) {
    case http::GetFailure::kNone: return {};
    case http::GetFailure::kFailed: return got.cause;
    case http::GetFailure::kTooLarge: return SitemapTooLargeText(limit.maxBytes);
    case http::GetFailure::kPastDeadline: return FetchDeadlineText(limit.deadline);
    case http::GetFailure::kCancelled: return Text(kFetchCancelled);
    case http::GetFailure::kOutOfMemory: return Text(kOutOfMemory);
  }
  return got.cause;
}

}  // namespace

// Never throws: running out of memory for a failure's words reads as such too.
FetchedDocument FetchDocument(std::string_view address, const DocumentLimit& limit, const http::Cancellation* cancel) {
  http::GotDocument got = http::GetDocument(address, limit, cancel);
  FetchedDocument fetched;
  try {
    fetched.failure = FailureText(got, limit);
  } catch (...) {
    fetched.failure = Text(kOutOfMemory);  // eight bytes: they fit in the string itself
  }
  if (got.failure == http::GetFailure::kNone) {
    fetched.body = std::move(got.body);
    fetched.cut = got.cut;
  }
  return fetched;
}

ByteBlock FetchDocument(std::string_view address, Text* failure, const http::Cancellation* cancel) {
  FetchedDocument doc = FetchDocument(address, kSitemapLimit, cancel);
  if (failure) *failure = std::move(doc.failure);
  return std::move(doc.body);
}
