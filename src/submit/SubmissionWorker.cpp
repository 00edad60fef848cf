// The row's steps: read, convert, duplicate test, validate, push, record.
#include "submit/SubmissionWorker.h"

#include "submit/FormValue.h"

namespace {

// A failed exchange leaves the answer empty; the cell then says why instead.
Text AnswerOrStatus(Text answer, Text status) { return answer.empty() ? status : answer; }

}  // namespace

void SubmitRow(int row, SubmissionPorts& ports, std::string_view validatorUrl) {
  // The endpoint is read with the URL, so an edit of the box during a batch applies from
  // the next row on.
  const RowInput input = ports.ReadRow(row);
  const Text& shown = input.url;
  const Text url = ports.ToUtf8(shown);
  if (url.empty() && !shown.empty()) {
    // Nothing is sent for an address that cannot be put into UTF-8.
    ports.WriteCell(row, kColumnReturned, kTextNotConvertible);
    return;
  }
  if (ports.IsLogged(url)) {
    ports.WriteCell(row, kColumnReturned, kTextRepeated);
    return;
  }

  Text validatorStatus;
  const Text validatorBody = ConcatText("url=", EncodeFormValue(url));
  const Text verdict = ports.FromUtf8(ports.Post(validatorUrl, validatorBody, validatorStatus));
  if (!TextEqual(verdict, kNoErrors)) {
    ports.WriteResultCells(row, AnswerOrStatus(verdict, validatorStatus), kTextInvalid);
    return;
  }
  ports.WriteCell(row, kColumnValidation, kTextValid);

  Text pushStatus;
  const Text answer = ports.FromUtf8(ports.Post(input.endpoint, url, pushStatus));
  if (FindText(answer, kSuccessMarker) != -1) {
    // On the disk before the row says so: a push shown as accepted is never missing from the log.
    ports.AppendToLog(url);
    ports.WriteCell(row, kColumnReturned, kTextPushed);
  } else if (FindText(answer, kQuotaMarker) != -1) {
    ports.WriteCell(row, kColumnReturned, kTextQuotaUsedUp);
  } else {
    ports.WriteCell(row, kColumnReturned, AnswerOrStatus(answer, pushStatus));
  }
}
