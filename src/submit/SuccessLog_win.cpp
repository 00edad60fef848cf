// Opening the success log when the window exists and closing it with the window.
#include "submit/SuccessLog.h"

#include "app/AppState.h"

void OpenSuccessLogIn(const std::wstring& folder) {
  AppState& app = App();
  // Read and write, created when missing, contents kept; others may read and write it.
  app.successLog = OpenFile(folder + L"\\success.txt", 6, 1);
  app.successSnapshot = ReadWholeText(app.successLog);
}

void OpenSuccessLog() { OpenSuccessLogIn(RunDirectory()); }

void CloseSuccessLog() {
  AppState& app = App();
  CloseFile(app.successLog);
  app.successLog = 0;
}
