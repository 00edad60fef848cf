// desktopholder: opens the Wine session's desktop and keeps it open until ended.
//
// Under Wine the desktop's own process (explorer.exe /desktop) is started on demand by
// the first program that needs the desktop, and it ends a second after the last other
// program using the desktop has gone. Like every process Wine starts, it keeps the Unix
// standard error of the program that started it, whatever that program's handles say.
// Started by a test, it would hold that test's output pipe for as long as any other
// program of the run used the desktop, and the test runner, which waits for the pipe to
// close, would wait for its time limit. The test command starts this holder first, with
// its output on /dev/null: the desktop process is then started here and lives for the
// whole run, and no test ever starts it.
//
//   desktopholder.exe READY_FILE   creates READY_FILE once the desktop is up, then waits
//                                  until the process is ended
#include <windows.h>

#include "base/WinHandles_win.h"

int wmain(int argc, wchar_t** argv) {
  if (!::GetDesktopWindow()) return 1;
  if (argc > 1) {
    const UniqueFile ready(
        ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!ready) return 2;
  }
  for (;;) ::Sleep(INFINITE);
}
