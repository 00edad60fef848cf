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
//
// It also keeps Wine's store of root certificates usable for the run. Wine 8's crypt32
// copies the system's root certificates into the registry in each process, the first
// TLS connection of the process doing it, one process at a time: a named semaphore
// ("crypt32_root_semaphore", count 0 or 1) is taken and given back around it, and a
// process waits for it without end. A process killed while it holds the semaphore (the
// tests kill programs mid-batch on purpose) never gives it back, and from then on every
// program's first TLS connection waits for good. So the holder does the copy first and
// keeps the semaphore in being for the run; and when it finds the semaphore taken for
// over five seconds (a holder that died: the hold is a moment once the copy is done), it
// gives it back.
//
//   desktopholder.exe READY_FILE   creates READY_FILE once the desktop is up, then waits
//                                  until the process is ended
#include <windows.h>
#include <wincrypt.h>

#include "base/WinHandles_win.h"

namespace {

constexpr wchar_t kRootSemaphore[] = L"crypt32_root_semaphore";

// Opening the system's root store makes crypt32 copy the root certificates, under its
// semaphore, which it gives back before the store opens.
void CopyRootCertificates() {
  if (const HCERTSTORE store = ::CertOpenSystemStoreW(0, L"ROOT")) ::CertCloseStore(store, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!::GetDesktopWindow()) return 1;
  CopyRootCertificates();
  const UniqueHandleW32 semaphore(::CreateSemaphoreW(nullptr, 1, 1, kRootSemaphore));
  if (argc > 1) {
    const UniqueFile ready(
        ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!ready) return 2;
  }
  int takenFor = 0;  // seconds the semaphore has been found taken in a row
  for (;;) {
    ::Sleep(1000);
    if (!semaphore) continue;
    if (::WaitForSingleObject(semaphore.get(), 0) == WAIT_OBJECT_0) {
      ::ReleaseSemaphore(semaphore.get(), 1, nullptr);
      takenFor = 0;
    } else if (++takenFor > 5) {
      ::ReleaseSemaphore(semaphore.get(), 1, nullptr);
      takenFor = 0;
    }
  }
}
