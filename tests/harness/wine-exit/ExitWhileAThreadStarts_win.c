/* A Wine behaviour, shown with nothing of ours: a process that exits while another of
   its threads is still starting (attaching the libraries, before its routine runs) at
   times dies of SIGSEGV (exit status 139 to the shell) inside Wine's handling of that
   thread's end. SlowDetach.dll, whose detach at exit takes 20 ms as a program's many
   libraries together do, makes it frequent. With "after-start" the program first waits
   until the thread runs its routine (where it then blocks for good), and the process
   always exits cleanly. run.sh counts both. */
#include <windows.h>

__declspec(dllimport) int SlowDetachLoaded(void);

static HANDLE running;

static DWORD WINAPI BlockForGood(LPVOID never) {
  SetEvent(running);
  WaitForSingleObject((HANDLE)never, INFINITE);
  return 0;
}

int main(int argc, char** argv) {
  HANDLE never = CreateEventW(NULL, TRUE, FALSE, NULL);
  running = CreateEventW(NULL, TRUE, FALSE, NULL);
  HANDLE thread = CreateThread(NULL, 0, BlockForGood, never, 0, NULL);
  if (!SlowDetachLoaded() || !never || !running || !thread) return 1;
  if (argc > 1 && lstrcmpA(argv[1], "after-start") == 0) WaitForSingleObject(running, INFINITE);
  return 0; /* the exit ends the thread */
}
