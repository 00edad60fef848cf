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

// The snapshot's line set is made on first use, on the submission thread, so a long log
// does not hold up the window's opening.
struct SnapshotIndex {
  std::mutex mutex;
  std::string_view text;
  bool built = false;
  LoggedLines lines;
};

SnapshotIndex& Snapshot() {
  static auto* index = new SnapshotIndex;
  return *index;
}

// A log whose last line has no line end (edited by hand, or by another tool) would have
// the next URL glued to it; the first append then ends that line first.
bool g_lastLineOpen = false;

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
  {
    SnapshotIndex& index = Snapshot();
    std::lock_guard<std::mutex> lock(index.mutex);
    index.text = app.successSnapshot;
    index.built = false;
  }
  std::lock_guard<std::mutex> lock(LogFileMutex());
  g_lastLineOpen = !app.successSnapshot.empty() && app.successSnapshot.back() != '\n';
}

void OpenSuccessLog() { OpenSuccessLogIn(RunDirectory()); }

bool IsLogged(std::string_view url) {
  SnapshotIndex& index = Snapshot();
  std::lock_guard<std::mutex> lock(index.mutex);
  if (!index.built) {
    index.lines.Assign(index.text);
    index.built = true;
  }
  return index.lines.Contains(url);
}

bool AppendToLog(std::string_view url) {
  std::lock_guard<std::mutex> lock(LogFileMutex());
  const FileHandle file = App().successLog;
  if (file == 0) return false;
  if (g_lastLineOpen) {
    // Still one write: the line end of the old line and the new line go out together.
    if (!WriteLine(file, ConcatText("\r\n", url))) return false;
    g_lastLineOpen = false;
  } else if (!WriteLine(file, url)) {
    return false;
  }
  return FlushFile(file);
}

void CloseSuccessLog() {
  FinishSubmissions();
  std::lock_guard<std::mutex> lock(LogFileMutex());
  AppState& app = App();
  CloseFile(app.successLog);
  app.successLog = 0;
}
