// One row's way through the pipeline: the duplicate tests (success log, this run's
// accepted URLs, the same URL in flight on another worker), the validator, the push
// endpoint, the log line of an accepted push and the row's outcome with its cell texts.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include "base/Text.h"
#include "submit/LogPort.h"
#include "submit/BatchReport.h"
#include "submit/UrlClaims.h"

// The MIP validator service; built into the program, not a setting.
inline constexpr std::string_view kValidatorUrl = "https://www.mipengine.org/validator/validate";

// Markers searched in the decoded push answer. The closing brace belongs to the success
// marker: success 1 followed by further members of the object does not count.
inline constexpr std::string_view kSuccessMarker = "\"success\":1}";
inline constexpr std::string_view kQuotaMarker = "over mip quota, current mip remain is 0";
// The answer of a validator that found no error.
inline constexpr std::string_view kNoErrors = "[]";

inline constexpr int kColumnUrl = 0;
inline constexpr int kColumnValidation = 1;
inline constexpr int kColumnReturned = 2;

// What a row starts from: its URL (GBK) and the push endpoint, both taken by the batch
// when it was started.
struct RowInput {
  Text url;
  Text endpoint;
  // Validate only: nothing is pushed and nothing logged.
  bool checkOnly = false;
};

// What a row needs from its worker and its batch. The program's set posts over the
// worker's own HTTP session; tests give their own.
class SubmissionPorts {
 public:
  virtual ~SubmissionPorts() = default;
  // A POST of body to url. The answer's body, empty when the exchange failed; statusText
  // gives the status line ("200 OK") or, for a failed exchange, why.
  [[nodiscard]] virtual Text Post(std::string_view url, std::string_view body, Text& statusText) = 0;
  // GBK to UTF-8; empty when the text is no GBK (a byte sequence GBK does not have).
  [[nodiscard]] virtual Text ToUtf8(std::string_view text) = 0;
  // A UTF-8 answer to GBK.
  [[nodiscard]] virtual Text FromUtf8(std::string_view bytes) = 0;
  // The success log as read at start (this run's pushes are in UrlClaims).
  [[nodiscard]] virtual bool IsLogged(std::string_view url) = 0;
  // Writes the log line and puts it on the disk before returning; false when it is not
  // on the disk (the log could not be opened, is closed, or the write failed).
  [[nodiscard]] virtual bool AppendToLog(std::string_view url) = 0;
  // The log's hold on the URL against other programs that share it (LogPort::Hold);
  // a wait for it gives up at the batch's stop.
  [[nodiscard]] virtual LogHold HoldInLog(std::string_view url) {
    (void)url;
    return LogHold::kHeld;
  }
  // Allocates nothing: it runs when the row's hold goes.
  virtual void ReleaseInLog(std::string_view url) noexcept { (void)url; }
  // Set once the batch is stopped: from then on the row starts no request, and a wait
  // for another row's claim on the same URL gives up.
  [[nodiscard]] virtual const std::atomic<bool>& StopSignal() = 0;
  // The validator passed the row; the push follows.
  virtual void OnValidated(int row) = 0;
  // Whether the endpoint has answered with the quota marker in this batch.
  [[nodiscard]] virtual bool QuotaReached() = 0;
  // This row's push got the quota answer: the batch starts no further row.
  virtual void OnQuotaAnswer() = 0;
  // Whether the endpoint has refused the site or the token in this batch.
  [[nodiscard]] virtual bool SiteRefused() = 0;
  // This row's push was refused so (the answer, GBK): the batch starts no further row.
  virtual void OnSiteRefused(std::string_view answer) = 0;
};

// The quota left for the day that an accepted push's answer gives: the "remain" member
// of the JSON object it is, a whole number from 0 up (written as a number or as a string
// of digits); none for any other answer or value.
[[nodiscard]] std::optional<long long> PushRemain(std::string_view answerUtf8);

// Whether the endpoint's answer to a push refuses the site or the token, so that no other
// push can be accepted either: the status 401, or an error answer (one with an "error"
// member) whose message names the token or the site ("token is not valid", "site init
// fail", "site error").
[[nodiscard]] bool RefusesSiteOrToken(std::string_view answerUtf8, std::string_view status);

// Handles one row from start to end and says how it ended. A row whose URL another
// worker holds waits in claims for that row's outcome. An accepted push whose answer
// leaves no quota ("remain":0) ends the batch as the quota answer does, the row itself
// pushed; so does a refusal of the site or the token, the row showing the answer. After
// the stop no request starts:
// the row then reads "未提交". The validator's address is a
// parameter for tests; the program passes kValidatorUrl.
[[nodiscard]] RowReport SubmitRow(int row, const RowInput& input, SubmissionPorts& ports, UrlClaims& claims,
                                  std::string_view validatorUrl = kValidatorUrl);
