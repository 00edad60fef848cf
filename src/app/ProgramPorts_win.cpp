// The program's own ports of the submission worker.
#include "app/ProgramPorts.h"

#include "app/AppState.h"
#include "http/Encoding.h"
#include "http/HttpRequest.h"
#include "submit/Submissions.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"
#include "ui/UrlList.h"

namespace {

class Ports final : public SubmissionPorts {
 public:
  RowInput ReadRow(int row) override {
    RowInput input;
    // One visit to the UI thread for the row: the earlier rows' results go into the list
    // first, then the URL and the box are read (on the UI thread these calls run directly).
    RunOnUiThread([&] {
      ApplyCellWrites();
      input.url = UrlList::GetCell(row, kColumnUrl);
      input.endpoint = MainWindow::ReadEndpointFromAnyThread();
    });
    return input;
  }
  // Writes wait for the UI thread's next batch (at most a timer tick away); see Submissions.
  void WriteCell(int row, int column, std::string_view text) override { QueueCellWrite(row, column, text); }
  void WriteResultCells(int row, std::string_view validation, std::string_view returned) override {
    QueueCellWrite(row, kColumnValidation, validation);
    QueueCellWrite(row, kColumnReturned, returned);
  }
  Text Post(std::string_view url, std::string_view body, Text& statusText) override {
    // Only the status text is asked for beyond the body: it says why a request failed.
    http::HttpOptions options;
    const Text answer = http::HttpRequest(url, http::kMethodPost, body, options);
    statusText = options.statusText;
    return answer;
  }
  Text ToUtf8(std::string_view text) override {
    return BytesToText(http::ConvertCharset(TextToBytes(text), "GB2312", "UTF-8"));
  }
  Text FromUtf8(std::string_view bytes) override { return http::Utf8ToAnsi(TextToBytes(bytes)); }
  bool IsLogged(std::string_view url) override { return App().successLog.IsLogged(url); }
  void AppendToLog(std::string_view url) override { (void)App().successLog.Append(url); }
};

}  // namespace

SubmissionPorts& ProgramPorts() {
  static auto* ports = new Ports;
  return *ports;
}
