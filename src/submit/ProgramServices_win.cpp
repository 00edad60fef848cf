// Each worker's POSTs over its own session, the IndexNow step's key file GETs and JSON
// POSTs, and the conversions of URLs and answers through the platform's code pages.
#include "submit/ProgramServices.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/Encoding.h"
#include "http/Verbs.h"

namespace {

// A Text ends at its first zero byte: what follows one is no part of the answer or the URL.
Text UpToZero(std::string_view bytes) { return Text(bytes.substr(0, bytes.find('\0'))); }

class SessionExchange final : public RowExchange {
 public:
  Text Post(std::string_view url, std::string_view body, Text& statusText) override {
    // Only the status text is asked for beyond the body: it says why a request failed.
    http::PostRequest request;
    request.url = url;
    request.contentType = http::kFormContentType;
    request.body = body;
    request.maxAnswerBytes = kAnswerLimitBytes;
    request.deadline = kRequestDeadline;
    request.silentPhaseLimit = kSilentPhaseLimit;
    const http::PostAnswer answer = session_.Post(request);
    statusText = answer.statusText;
    return UpToZero(std::string_view(reinterpret_cast<const char*>(answer.body.data()), answer.body.size()));
  }

 private:
  http::PostSession session_;  // kept for the batch: its connections stay open between rows
};

// The IndexNow step's requests: the key file through the document GET, the submission
// through a POST session kept for the step (its requests to the endpoint share a
// connection).
class IndexNowSessionExchange final : public IndexNowExchange {
 public:
  KeyFileGot GetKeyFile(std::string_view address, std::chrono::milliseconds deadline) override {
    http::DocumentLimit limit;
    limit.maxBytes = kKeyFileMostBytes;
    limit.deadline = deadline;
    const http::GotDocument got = http::GetDocument(address, limit);
    KeyFileGot answer;
    switch (got.failure) {
      case http::GetFailure::kNone:
        answer.got = true;
        answer.body.assign(got.body.begin(), got.body.end());
        break;
      case http::GetFailure::kFailed: answer.failure = got.cause; break;
      case http::GetFailure::kTooLarge: answer.failure = "文件过大，不是密钥文件"; break;
      case http::GetFailure::kPastDeadline: answer.failure = "超时"; break;
      case http::GetFailure::kCancelled: answer.failure = "已取消"; break;
      case http::GetFailure::kOutOfMemory: answer.failure = "内存不足"; break;
    }
    return answer;
  }

  IndexNowPosted PostJson(std::string_view url, std::string_view body, std::chrono::seconds deadline) override {
    static constexpr std::string_view kWanted[] = {"Retry-After"};
    http::PostRequest request;
    request.url = url;
    request.contentType = http::kJsonContentType;
    request.body = body;
    request.maxAnswerBytes = kIndexNowAnswerMostBytes;
    request.deadline = deadline;
    request.silentPhaseLimit = std::min(deadline, std::chrono::seconds(kSilentPhaseLimit));
    request.headersWanted = kWanted;
    http::PostAnswer answer = session_.Post(request);
    IndexNowPosted posted;
    posted.status = answer.status;
    posted.statusText = std::move(answer.statusText);
    if (!answer.headers.empty()) posted.retryAfter = std::move(answer.headers.front());
    return posted;
  }

 private:
  http::PostSession session_;
};

class ProgramServices final : public SubmitServices {
 public:
  std::unique_ptr<RowExchange> NewExchange() override { return std::make_unique<SessionExchange>(); }
  std::unique_ptr<IndexNowExchange> NewIndexNowExchange() override {
    return std::make_unique<IndexNowSessionExchange>();
  }
  // Empty for a URL that is no GBK: nothing of it is sent.
  Text ToUtf8(std::string_view text) override {
    const std::optional<std::string> utf8 = Utf8FromGbkStrict(text);
    return utf8 ? UpToZero(*utf8) : Text();
  }
  Text FromUtf8(std::string_view bytes) override { return GbkFromUtf8(bytes); }
};

}  // namespace

std::unique_ptr<SubmitServices> MakeProgramServices() { return std::make_unique<ProgramServices>(); }
