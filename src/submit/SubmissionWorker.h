// One row's way through the pipeline: the duplicate test, the validator, the push
// endpoint, the status texts in the row's cells and the log line of an accepted push.
#pragma once

#include <string_view>

#include "base/Text.h"

// The MIP validator service; built into the program, not a setting.
inline constexpr std::string_view kValidatorUrl = "https://www.mipengine.org/validator/validate";

// Status texts, as the user sees them in the list.
inline constexpr std::string_view kTextValid = "校验通过";                  // column 1
inline constexpr std::string_view kTextInvalid = "校验不通过";              // column 2
inline constexpr std::string_view kTextPushed = "提交成功";                 // column 2
inline constexpr std::string_view kTextQuotaUsedUp = "今日提交额度干净了";  // column 2
inline constexpr std::string_view kTextRepeated = "重复提交";               // column 2
inline constexpr std::string_view kTextNotConvertible = "URL编码转换失败";  // column 2
// Markers searched in the decoded push answer. The closing brace belongs to the success
// marker: success 1 followed by further members of the object does not count.
inline constexpr std::string_view kSuccessMarker = "\"success\":1}";
inline constexpr std::string_view kQuotaMarker = "over mip quota, current mip remain is 0";
// The answer of a validator that found no error.
inline constexpr std::string_view kNoErrors = "[]";

inline constexpr int kColumnUrl = 0;
inline constexpr int kColumnValidation = 1;
inline constexpr int kColumnReturned = 2;

// What a row starts from: its URL (column 0) and the push endpoint box, both read when
// the row's turn comes.
struct RowInput {
  Text url;
  Text endpoint;
};

// What the worker needs from the rest of the program. The program's own set talks to
// the list, the endpoint box, the HTTP client and the success log; tests give their own.
// Each list call is a visit to the UI thread, so the reads of a row come in one call and
// two cells written together go in one call.
class SubmissionPorts {
 public:
  virtual ~SubmissionPorts() = default;
  [[nodiscard]] virtual RowInput ReadRow(int row) = 0;
  virtual void WriteCell(int row, int column, std::string_view text) = 0;
  virtual void WriteResultCells(int row, std::string_view validation, std::string_view returned) = 0;
  // A POST of body to url. The answer's body, empty when the exchange failed; then
  // statusText says why (or gives the status line of an empty answer).
  [[nodiscard]] virtual Text Post(std::string_view url, std::string_view body, Text& statusText) = 0;
  // GBK to UTF-8; empty when the text has no UTF-8 form under the GB 2312 rules.
  [[nodiscard]] virtual Text ToUtf8(std::string_view text) = 0;
  // A UTF-8 answer to GBK.
  [[nodiscard]] virtual Text FromUtf8(std::string_view bytes) = 0;
  [[nodiscard]] virtual bool IsLogged(std::string_view url) = 0;
  // Writes the log line and puts it on the disk before returning.
  virtual void AppendToLog(std::string_view url) = 0;
};

// Handles one row from start to end. The caller holds the submission lock. The
// validator's address is a parameter for tests; the program passes kValidatorUrl.
void SubmitRow(int row, SubmissionPorts& ports, std::string_view validatorUrl = kValidatorUrl);
