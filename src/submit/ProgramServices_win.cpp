// Each worker's exchange over its own HTTP session, and the conversions of URLs and
// answers through the platform's code pages.
#include "submit/ProgramServices.h"

#include "http/Encoding.h"
#include "http/HttpSession.h"

namespace {

// The services answer in a few hundred bytes (a validator's list of errors in a few
// kilobytes). An answer past this is none of theirs: it is not read on, so neither the
// memory nor a cell of the list fills up with it, and the row shows the read failure.
constexpr int kAnswerLimitBytes = 1 << 20;

class SessionExchange final : public RowExchange {
 public:
  Text Post(std::string_view url, std::string_view body, Text& statusText) override {
    // Only the status text is asked for beyond the body: it says why a request failed.
    http::HttpOptions options;
    options.maxBodyBytes = kAnswerLimitBytes;
    options.deadlineSeconds = static_cast<int>(kRequestDeadline.count());
    options.timeoutSeconds = static_cast<int>(kSilentPhaseLimit.count());
    const Text answer = session_.Request(url, http::kMethodPost, body, options);
    statusText = options.statusText;
    return answer;
  }

 private:
  http::HttpSession session_;  // kept for the batch: its connections stay open between rows
};

class ProgramServices final : public BatchServices {
 public:
  std::unique_ptr<RowExchange> NewExchange() override { return std::make_unique<SessionExchange>(); }
  Text ToUtf8(std::string_view text) override {
    return BytesToText(http::ConvertCharset(TextToBytes(text), "GB2312", "UTF-8"));
  }
  Text FromUtf8(std::string_view bytes) override { return http::Utf8ToAnsi(TextToBytes(bytes)); }
};

}  // namespace

std::unique_ptr<BatchServices> MakeProgramServices() { return std::make_unique<ProgramServices>(); }
