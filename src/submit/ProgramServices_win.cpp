// Each worker's POSTs over its own session, and the conversions of URLs and answers
// through the platform's code pages.
#include "submit/ProgramServices.h"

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

class ProgramServices final : public SubmitServices {
 public:
  std::unique_ptr<RowExchange> NewExchange() override { return std::make_unique<SessionExchange>(); }
  // Empty for a URL that is no GBK: nothing of it is sent.
  Text ToUtf8(std::string_view text) override {
    const std::optional<std::string> utf8 = Utf8FromGbkStrict(text);
    return utf8 ? UpToZero(*utf8) : Text();
  }
  Text FromUtf8(std::string_view bytes) override { return GbkFromUtf8(bytes); }
};

}  // namespace

std::unique_ptr<SubmitServices> MakeProgramServices() { return std::make_unique<ProgramServices>(); }
