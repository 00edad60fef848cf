// The row's steps: convert, duplicate tests, validate, push, record.
#include "submit/SubmitRow.h"

#include <atomic>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "submit/FormValue.h"

namespace {

// A failed exchange leaves the answer empty; the cell then says why instead.
Text AnswerOrStatus(Text answer, Text status) { return answer.empty() ? status : answer; }

// "200 OK": a failed exchange leaves a numbered failure text instead.
bool IsOkStatus(std::string_view status) { return status == "200" || status.substr(0, 4) == "200 "; }

// The validator checked the page: it answered 200 with a JSON array (of its errors).
// Anything else (no answer, an error status, a page from a proxy) is no verdict.
bool IsVerdict(std::string_view answer, std::string_view status) {
  if (!IsOkStatus(status)) return false;
  const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, /*allow_exceptions=*/false);
  return parsed.is_array();
}

// Holds the URL's claim for the row's whole way and gives it back however it ends; the
// release allocates nothing, so it is safe however the row ended.
class HeldClaim {
 public:
  HeldClaim(UrlClaims& claims, std::string_view url) : claims_(claims), url_(url) {}
  ~HeldClaim() { claims_.Release(url_, accepted_); }
  HeldClaim(const HeldClaim&) = delete;
  HeldClaim& operator=(const HeldClaim&) = delete;
  void MarkAccepted() { accepted_ = true; }

 private:
  UrlClaims& claims_;
  std::string_view url_;
  bool accepted_ = false;
};

// Holds the URL in the shared log for the row's whole way, against the other programs
// on the same folder, and gives it back however the row ends.
class HeldInLog {
 public:
  HeldInLog(SubmissionPorts& ports, std::string_view url) : ports_(ports), url_(url), result_(ports.HoldInLog(url)) {}
  ~HeldInLog() {
    if (result_ == LogHold::kHeld || result_ == LogHold::kLoggedElsewhere) ports_.ReleaseInLog(url_);
  }
  HeldInLog(const HeldInLog&) = delete;
  HeldInLog& operator=(const HeldInLog&) = delete;
  [[nodiscard]] LogHold result() const { return result_; }

 private:
  SubmissionPorts& ports_;
  std::string_view url_;
  LogHold result_;
};

RowReport Report(int row, const Text& url, RowOutcome outcome, std::string_view returned,
                 std::optional<Text> validation = std::nullopt) {
  return {row, outcome, url, std::move(validation), Text(returned), std::nullopt};
}

}  // namespace

std::optional<long long> PushRemain(std::string_view answerUtf8) {
  constexpr long long kLargest = 1'000'000'000'000'000'000LL;  // anything larger is no count of URLs
  const nlohmann::json parsed = nlohmann::json::parse(answerUtf8, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;
  const auto it = parsed.find("remain");
  if (it == parsed.end()) return std::nullopt;
  const nlohmann::json& remain = *it;
  if (remain.is_number_unsigned()) {
    const auto n = remain.get<std::uint64_t>();
    return n <= static_cast<std::uint64_t>(kLargest) ? std::optional<long long>(static_cast<long long>(n)) : std::nullopt;
  }
  if (remain.is_number_integer()) return std::nullopt;  // signed and not unsigned: below 0
  if (remain.is_number_float()) {
    const double d = remain.get<double>();
    if (!(d >= 0) || d > static_cast<double>(kLargest) || d != static_cast<double>(static_cast<long long>(d))) {
      return std::nullopt;
    }
    return static_cast<long long>(d);
  }
  if (remain.is_string()) {
    const std::string& text = remain.get_ref<const std::string&>();
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long n = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    return n;
  }
  return std::nullopt;
}

bool RefusesSiteOrToken(std::string_view answerUtf8, std::string_view status) {
  if (status == "401" || status.substr(0, 4) == "401 ") return true;
  const nlohmann::json parsed = nlohmann::json::parse(answerUtf8, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object() || !parsed.contains("error")) return false;
  const auto message = parsed.find("message");
  if (message == parsed.end() || !message->is_string()) return false;
  std::string words = message->get<std::string>();
  for (char& c : words) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return words.find("token") != std::string::npos || words.find("site") != std::string::npos;
}

RowReport SubmitRow(int row, const RowInput& input, SubmissionPorts& ports, UrlClaims& claims,
                    std::string_view validatorUrl) {
  const Text& shown = input.url;
  const Text url = ports.ToUtf8(shown);
  if (url.empty() && !shown.empty()) {
    // Nothing is sent for an address that cannot be put into UTF-8.
    return Report(row, shown, RowOutcome::kNotConvertible, kTextNotConvertible);
  }
  if (ports.IsLogged(url)) return Report(row, shown, RowOutcome::kRepeated, kTextRepeated);
  const std::atomic<bool>& stop = ports.StopSignal();
  // The same URL on another worker: wait for its outcome, so it is never pushed twice.
  switch (claims.Claim(url, stop)) {
    case ClaimResult::kAccepted: return Report(row, shown, RowOutcome::kRepeated, kTextRepeated);
    case ClaimResult::kCancelled: return Report(row, shown, RowOutcome::kNotSent, kTextNotSent);
    default: break;
  }
  HeldClaim claim(claims, url);
  // Another program on the same log may be submitting it now, or have logged it since
  // the log was read; checking alone sends nothing and needs no hold.
  std::optional<HeldInLog> held;
  if (!input.checkOnly) {
    held.emplace(ports, url);
    if (held->result() == LogHold::kLoggedElsewhere) return Report(row, shown, RowOutcome::kRepeated, kTextRepeated);
    if (held->result() == LogHold::kBusy) return Report(row, shown, RowOutcome::kHeldElsewhere, kTextHeldElsewhere);
    if (held->result() == LogHold::kCancelled) return Report(row, shown, RowOutcome::kNotSent, kTextNotSent);
  }
  if (ports.QuotaReached()) return Report(row, shown, RowOutcome::kQuotaUsedUp, kTextQuotaUsedUp);
  if (stop.load() || ports.SiteRefused()) return Report(row, shown, RowOutcome::kNotSent, kTextNotSent);

  Text validatorStatus;
  const Text validatorBody = ConcatText("url=", EncodeFormValue(url));
  const Text rawVerdict = ports.Post(validatorUrl, validatorBody, validatorStatus);
  const Text verdict = ports.FromUtf8(rawVerdict);
  if (!TextEqual(verdict, kNoErrors) || !IsOkStatus(validatorStatus)) {
    const bool checked = IsVerdict(rawVerdict, validatorStatus);
    return Report(row, shown, checked ? RowOutcome::kInvalid : RowOutcome::kValidatorFailed,
                  checked ? kTextInvalid : kTextValidatorFailed, AnswerOrStatus(verdict, validatorStatus));
  }
  ports.OnValidated(row);
  if (input.checkOnly) return Report(row, shown, RowOutcome::kValid, kTextValidNotPushed, Text(kTextValid));
  // The quota answer or the stop may have come while this row was validated.
  if (ports.QuotaReached()) return Report(row, shown, RowOutcome::kQuotaUsedUp, kTextQuotaUsedUp, Text(kTextValid));
  if (stop.load() || ports.SiteRefused()) {
    return Report(row, shown, RowOutcome::kNotSent, kTextNotSent, Text(kTextValid));
  }

  Text pushStatus;
  const Text rawAnswer = ports.Post(input.endpoint, url, pushStatus);
  const Text answer = ports.FromUtf8(rawAnswer);
  if (FindText(answer, kSuccessMarker) != -1) {
    // On the disk before the row says so: a push shown as accepted is never missing from
    // the log. One the log could not take says so: the next run will not know of it
    // (this run does: the URL counts as accepted all the same).
    const bool logged = ports.AppendToLog(url);
    claim.MarkAccepted();
    RowReport pushed =
        Report(row, shown, RowOutcome::kPushed, logged ? kTextPushed : kTextPushedNotLogged, Text(kTextValid));
    pushed.remain = PushRemain(rawAnswer);
    // The day's quota is gone with this push: no further row would be accepted.
    if (pushed.remain == 0) ports.OnQuotaAnswer();
    return pushed;
  }
  if (FindText(answer, kQuotaMarker) != -1) {
    ports.OnQuotaAnswer();
    return Report(row, shown, RowOutcome::kQuotaUsedUp, kTextQuotaUsedUp, Text(kTextValid));
  }
  const Text shownAnswer = AnswerOrStatus(answer, pushStatus);
  // Another site's token, or a site the endpoint does not know: no row can be accepted.
  if (RefusesSiteOrToken(rawAnswer, pushStatus)) ports.OnSiteRefused(shownAnswer);
  return Report(row, shown, RowOutcome::kPushRejected, shownAnswer, Text(kTextValid));
}
