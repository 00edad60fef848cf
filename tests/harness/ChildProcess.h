// Starting the programs a test runs with exactly the standard handles the test means
// them to have, and making sure each is gone before the test is.
//
// Under Wine every program a test starts also keeps the test's own Unix standard error
// (the test runner's output pipe) for as long as it lives, whatever handles it was
// given; the runner ends a test when that pipe closes. So a program left running, or
// still dying, after its test has ended holds the test open. Every start goes through
// here and every end waits for the process to be gone.
#pragma once

#include <windows.h>

#include <string>

#include "base/WinHandles_win.h"

namespace testsupport {

// Where a started program may run: on one processor of this process's set, for Wine's
// TLS from several threads (harness/OneProcessor.h), or on all of them. Tests take one,
// benchmarks all, as the users' machines run it.
enum class Processors { kOne, kAll };

struct ProgramStart {
  std::wstring exe;
  std::wstring arguments;  // after the quoted program name
  std::wstring folder;     // working folder; empty: this process's
  DWORD flags = 0;         // CreateProcess flags (CREATE_NEW_CONSOLE, ...)
  // Standard handles: null means NUL. With giveStandardHandles false none are given (a
  // program on a console of its own then writes to that console).
  bool giveStandardHandles = true;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
  Processors processors = Processors::kAll;
};

struct StartedProgram {
  UniqueHandleW32 process;
  DWORD processId = 0;
  explicit operator bool() const { return static_cast<bool>(process); }
};

// Starts the program. It inherits its standard handles and no other handle of this
// process (another program's pipes, say, which would then never close).
[[nodiscard]] StartedProgram StartProgram(const ProgramStart& start);

// Ends the process if it still runs (exit code 99) and waits until it is gone; false,
// with a line on standard error, if it was not gone within a minute.
bool EndAndWait(HANDLE process);

// The command-line form of one argument: quoted, inner quotes and a trailing backslash
// escaped.
[[nodiscard]] std::wstring Quoted(const std::wstring& arg);

}  // namespace testsupport
