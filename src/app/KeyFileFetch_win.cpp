// The key file's fetch: the document GET with the key file's limits, its failures in words.
#include "app/KeyFileFetch_win.h"

#include <chrono>

#include "http/Verbs.h"

namespace {

constexpr std::size_t kKeyFileMaxBytes = 64 * 1024;
constexpr std::chrono::seconds kKeyFileDeadline{30};

}  // namespace

FetchedKeyFile FetchKeyFile(const Text& address, std::stop_token stop) {
  http::Cancellation cancel;
  const std::stop_callback onStop(stop, [&cancel] { cancel.Cancel(); });
  const http::DocumentLimit limit{kKeyFileMaxBytes, false, kKeyFileDeadline};
  http::GotDocument got = http::GetDocument(address, limit, &cancel);
  FetchedKeyFile fetched;
  switch (got.failure) {
    case http::GetFailure::kNone:
      fetched.body.assign(got.body.begin(), got.body.end());
      break;
    case http::GetFailure::kFailed:
      fetched.failure = got.cause.empty() ? Text("下载失败") : got.cause;
      break;
    case http::GetFailure::kTooLarge:
      fetched.failure = "文件超过 64 KB，不是密钥文件";
      break;
    case http::GetFailure::kPastDeadline:
      fetched.failure = "30 秒内没有下载完";
      break;
    case http::GetFailure::kCancelled:
      fetched.failure = "已取消";
      break;
    case http::GetFailure::kOutOfMemory:
      fetched.failure = "内存不足";
      break;
  }
  return fetched;
}
