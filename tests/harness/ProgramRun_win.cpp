// Starting, finding and closing a real quenlo.exe for tests.
#include "harness/ProgramRun.h"

#include <algorithm>

#include "harness/ChildProcess.h"
#include "harness/TestSupport.h"

namespace testsupport {

RunningProgram::RunningProgram(const std::wstring& folder, const std::wstring& program, Processors processors) {
  const std::wstring exe = folder + L"\\quenlo.exe";
  // FALSE lets the copy replace an existing quenlo.exe. If copying fails, process_ stays empty and
  // started() is false.
  if (!program.empty() && !::CopyFileW(BuildPath(program).c_str(), exe.c_str(), FALSE)) return;
  // A window program writes nothing: its standard handles are NUL.
  ProgramStart start;
  start.exe = exe;
  start.folder = folder;
  start.processors = processors;
  StartedProgram started = StartProgram(start);
  process_ = std::move(started.process);
  processId_ = started.processId;
}

// A program a test left running is ended, so that it holds neither the test's folder
// nor, once the test has ended, the test's output.
RunningProgram::~RunningProgram() { EndAndWait(process_.get()); }

HWND RunningProgram::WaitForWindow(const std::wstring& caption, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  while (process_ && ::GetTickCount() - start < timeoutMs) {
    // window_ is set only here, and WaitUntilStartedUp fails without it, so this method has to
    // succeed first.
    if (const HWND found = FindVisibleWindow(processId_, caption)) return window_ = found;
    // Doubles as the pause between looks, and ends the search early once the program has exited.
    if (::WaitForSingleObject(process_.get(), 50) == WAIT_OBJECT_0) break;
  }
  return nullptr;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  // The callback cannot capture anything, so its filter and results travel through the LPARAM.
  struct Collect {
    DWORD pid;
    std::vector<HWND> found;
  } collect{processId, {}};
  ::EnumWindows(
      [](HWND hwnd, LPARAM p) CALLBACK -> BOOL {
        auto* c = reinterpret_cast<Collect*>(p);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        if (pid == c->pid) c->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&collect));
  return collect.found;
}

std::wstring ClassNameOf(HWND hwnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  return name;
}

HWND FindVisibleWindow(DWORD processId, const std::wstring& caption, const std::wstring& className) {
  for (HWND hwnd : TopLevelWindowsOf(processId)) {
    if (!::IsWindowVisible(hwnd)) continue;
    if (!className.empty() && ClassNameOf(hwnd) != className) continue;
    // The caption must match exactly, including case; the first match in z-order is returned.
    if (WindowTextOf(hwnd) == caption) return hwnd;
  }
  return nullptr;
}

bool RunningProgram::WaitUntilStartedUp(DWORD timeoutMs) {
  if (!process_ || !window_) return false;
  // Nonzero means time-out or failure. Both waits get the full timeoutMs, so with 20000 the call
  // can take about 40 seconds.
  if (::WaitForInputIdle(process_.get(), timeoutMs) != 0) return false;
  DWORD_PTR answer = 0;
  return ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &answer) != 0;
}

bool RunningProgram::CloseAndWait(DWORD timeoutMs) {
  if (!process_) return false;
  // Posted, not sent, so a busy window cannot block the test beyond timeoutMs. Without a known
  // window this only waits for the process to end by itself.
  if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
  // On a time-out exitCode_ keeps STILL_ACTIVE and the program runs on until the destructor ends
  // it.
  if (::WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return false;
  ::GetExitCodeProcess(process_.get(), &exitCode_);
  return true;
}

// A window of another program whose thread does not answer within ten seconds reads
// "<no answer>": the waits built on it then end at their own time-outs and say so,
// where a plain send would hold the case until CTest ends it, with nothing said.
std::wstring WindowTextOf(HWND hwnd) {
  constexpr UINT kHowLongMs = 10000;
  DWORD_PTR n = 0;
  if (!::SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, kHowLongMs, &n)) return L"<no answer>";
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  DWORD_PTR got = 0;
  if (!::SendMessageTimeoutW(hwnd, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_BLOCK, kHowLongMs,
                             &got)) {
    return L"<no answer>";
  }
  text.resize(std::min(static_cast<std::size_t>(got), text.size()));
  return text;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const std::wstring& className) {
  struct Collect {
    const std::wstring* cls;
    std::vector<HWND> found;
  } collect{&className, {}};
  ::EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM p) CALLBACK -> BOOL {
        auto* c = reinterpret_cast<Collect*>(p);
        wchar_t cls[64] = {};
        ::GetClassNameW(hwnd, cls, 64);
        // Case is ignored, as Windows does for class names: "EDIT" finds "Edit". The enumeration
        // also reaches children of children.
        if (::lstrcmpiW(cls, c->cls->c_str()) == 0) c->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&collect));
  // A window at top 10, left 50 comes before one at top 12, left 0; left decides only between
  // equal tops.
  std::sort(collect.found.begin(), collect.found.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    ::GetWindowRect(a, &ra);
    ::GetWindowRect(b, &rb);
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return collect.found;
}

}  // namespace testsupport
