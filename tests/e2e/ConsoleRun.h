// Runs the built quenlo-cli.exe as a scheduler or a shell would: with arguments, its
// standard output and error caught (in pipes, or standard output in a file), and a way
// to press Ctrl+C in its console.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/WinHandles_win.h"
#include "harness/ChildProcess.h"

namespace e2e {

struct ConsoleOptions {
  std::wstring stdoutFile;  // standard output goes to this file instead of a pipe
  bool ownConsole = false;  // a console of its own, for Ctrl+C
  bool outputToConsole = false;  // with ownConsole: standard output and error are that console
  testsupport::Processors processors = testsupport::Processors::kOne;
};

class ConsoleRun {
 public:
  ConsoleRun(const std::vector<std::wstring>& args, const ConsoleOptions& options = {});
  ~ConsoleRun();
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  [[nodiscard]] bool started() const { return static_cast<bool>(process_); }
  // False on time-out (the process is then ended).
  bool Wait(DWORD timeoutMs = 120000);
  [[nodiscard]] DWORD ExitCode() const;
  // What it wrote so far, as bytes.
  [[nodiscard]] std::string Out() const;
  [[nodiscard]] std::string Err() const;
  // Presses Ctrl+C in its console (ownConsole).
  bool Interrupt();
  // Joins its console (ownConsole), which then outlives the program, and reads what the
  // console shows, line by line, trailing blanks cut.
  bool AttachToConsole();
  [[nodiscard]] static std::wstring ConsoleText();

 private:
  struct Pipes;
  std::unique_ptr<Pipes> pipes_;
  UniqueHandleW32 process_;
  DWORD processId_ = 0;
};

// A whole run: started, waited for, its output and exit code.
struct ConsoleResult {
  DWORD exitCode = STILL_ACTIVE;
  std::string out;
  std::string err;
};
[[nodiscard]] ConsoleResult RunConsole(const std::vector<std::wstring>& args, DWORD timeoutMs = 120000);

}  // namespace e2e
