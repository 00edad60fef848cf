// Under Wine (8.0), a process that exits while another of its threads is still
// starting (attaching the libraries, before its own routine runs) at times dies of
// SIGSEGV inside Wine's handling of that thread's end; a thread already in its routine,
// even blocked in a wait, is ended cleanly. tests/harness/wine-exit/ shows it with a
// program of a few lines and nothing of ours. Google Test starts such a thread in every
// test program (the watcher of the main thread's thread-local values, started at the
// first check), and a case that takes no time ends the program while that thread still
// starts. So before the exit the program waits until every thread has started; the
// exit then ends them the usual way.
//
// A thread has started once this program's TLS callback has run in it: the system
// calls it last in a new thread's start-up, after the libraries' attach. What it
// records lives in plain static storage because the system, not an object, calls it.
#include "harness/ProcessExit.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <vector>

#include "base/WinHandles_win.h"

namespace testsupport {
namespace {

constexpr int kSlots = 1024;
SRWLOCK g_lock = SRWLOCK_INIT;
DWORD g_started[kSlots];  // ids of the live threads that have started; 0: a free slot

void NTAPI OnThread(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
  const DWORD id = ::GetCurrentThreadId();
  const DWORD from = reason == DLL_THREAD_ATTACH ? 0 : id;
  const DWORD to = reason == DLL_THREAD_ATTACH ? id : 0;
  ::AcquireSRWLockExclusive(&g_lock);
  for (DWORD& slot : g_started) {
    if (slot == from) {
      slot = to;
      break;
    }
  }
  ::ReleaseSRWLockExclusive(&g_lock);
}

bool HasStarted(DWORD id) {
  ::AcquireSRWLockShared(&g_lock);
  bool found = false;
  for (const DWORD slot : g_started) found |= slot == id;
  ::ReleaseSRWLockShared(&g_lock);
  return found;
}

std::vector<DWORD> ThreadsStillStarting() {
  std::vector<DWORD> ids;
  const UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = ::Thread32First(snapshot.get(), &entry); ok; ok = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != ::GetCurrentProcessId() || entry.th32ThreadID == ::GetCurrentThreadId()) continue;
    if (!HasStarted(entry.th32ThreadID)) ids.push_back(entry.th32ThreadID);
  }
  return ids;
}

}  // namespace

void WaitForThreadsToStart() {
  const DWORD begun = ::GetTickCount();
  for (;;) {
    const std::vector<DWORD> starting = ThreadsStillStarting();
    if (starting.empty()) return;
    if (::GetTickCount() - begun > 30000) {
      std::fprintf(stderr, "harness: %zu thread(s) still starting 30 s after the last case, first %lu\n",
                   starting.size(), starting.front());
      return;
    }
    ::Sleep(1);
  }
}

}  // namespace testsupport

// The callback, kept by the linker in the program's TLS callback list.
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK quenlo_thread_started =
    testsupport::OnThread;
