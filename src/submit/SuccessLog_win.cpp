// The success log's file, its snapshot index and its closing with the window.
#include "submit/SuccessLog.h"

#include <mutex>

#include "app/AppState.h"
#include "submit/LoggedLines.h"
#include "submit/Submissions.h"

namespace {

// Guards successLog between the submission thread's appends and the close on the main
// thread; it is held only for one write and its flush, never while the UI is asked.
std::mutex& LogFileMutex() {
  static auto* mutex = new std::mutex;  // outlives any thread still running at exit
  return *mutex;
}

LoggedLines& Snapshot() {
  static auto* lines = new LoggedLines;
  return *lines;
}

}  // namespace

void OpenSuccessLogIn(const std::wstring& folder) {
  AppState& app = App();
  // Read and write, created when missing, contents kept; others may read and write it.
  const FileHandle file = OpenFile(folder + L"\\success.txt", 6, 1);
  {
    std::lock_guard<std::mutex> lock(LogFileMutex());
    app.successLog = file;
  }
  // After the read the position stands at the end, so every line written is appended.
  app.successSnapshot = ReadWholeText(file);
  Snapshot().Assign(app.successSnapshot);
}

void OpenSuccessLog() { OpenSuccessLogIn(RunDirectory()); }

bool IsLogged(std::string_view url) { return Snapshot().Contains(url); }

bool AppendToLog(std::string_view url) {
  std::lock_guard<std::mutex> lock(LogFileMutex());
  const FileHandle file = App().successLog;
  if (file == 0) return false;
  if (!WriteLine(file, url)) return false;
  return FlushFile(file);
}

void CloseSuccessLog() {
  FinishSubmissions();
  std::lock_guard<std::mutex> lock(LogFileMutex());
  AppState& app = App();
  CloseFile(app.successLog);
  app.successLog = 0;
}
