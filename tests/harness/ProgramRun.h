// Runs a copy of quenlo.exe in a folder of its own and finds its window, for tests
// that drive the real program from outside.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/WinHandles_win.h"
#include "harness/ChildProcess.h"

namespace testsupport {

class RunningProgram {
 public:
  // Copies a program from the build folder (the built quenlo.exe unless another is
  // named) into folder as quenlo.exe and starts it there. With an empty name the
  // quenlo.exe already in folder is started as it is (a folder the test may not write).
  explicit RunningProgram(const std::wstring& folder, const std::wstring& program = L"quenlo.exe",
                          Processors processors = Processors::kOne);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  [[nodiscard]] bool started() const { return static_cast<bool>(process_); }
  // The program's top-level window with the given caption, waited for up to timeoutMs.
  HWND WaitForWindow(const std::wstring& caption = L"Quenlo", DWORD timeoutMs = 20000);
  // Waits until the program has done what its start-up does: its window thread has gone
  // idle waiting for input and has answered a message sent to the window.
  bool WaitUntilStartedUp(DWORD timeoutMs = 20000);
  // Asks the window to close and waits for the process; false when it does not end in time.
  bool CloseAndWait(DWORD timeoutMs = 20000);
  [[nodiscard]] DWORD exitCode() const { return exitCode_; }
  [[nodiscard]] DWORD processId() const { return processId_; }

 private:
  UniqueHandleW32 process_;
  DWORD processId_ = 0;
  DWORD exitCode_ = STILL_ACTIVE;
  HWND window_ = nullptr;
};

// The process's top-level windows, in the system's z-order.
[[nodiscard]] std::vector<HWND> TopLevelWindowsOf(DWORD processId);
[[nodiscard]] std::wstring ClassNameOf(HWND hwnd);
// A visible top-level window of the process with the caption (and, when one is named,
// of the class), or null.
[[nodiscard]] HWND FindVisibleWindow(DWORD processId, const std::wstring& caption,
                                     const std::wstring& className = L"");
// The child windows of a class, in reading order (top to bottom, then left to right).
[[nodiscard]] std::vector<HWND> ChildrenOfClass(HWND parent, const std::wstring& className);
[[nodiscard]] std::wstring WindowTextOf(HWND hwnd);

}  // namespace testsupport
