// Running a case again inside a virtual desktop of its own (see DesktopCase.h).
#include "harness/DesktopCase.h"

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "base/WinHandles_win.h"
#include "harness/ChildProcess.h"
#include "harness/NamedLock.h"
#include "harness/TestSupport.h"

namespace testsupport {

namespace {

// Set for the run inside the desktop, which inherits it through explorer.
constexpr wchar_t kCaseChild[] = L"QUENLO_DESKTOP_CASE_CHILD";

// The process explorer started in the desktop: this program again, as a child of it.
UniqueHandleW32 WaitForTheCaseProcess(DWORD explorer, HANDLE explorerProcess, const std::wstring& exeName) {
  for (;;) {
    const UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = snapshot && ::Process32FirstW(snapshot.get(), &entry); ok;
         ok = ::Process32NextW(snapshot.get(), &entry)) {
      if (entry.th32ParentProcessID != explorer || ::lstrcmpiW(entry.szExeFile, exeName.c_str()) != 0) continue;
      UniqueHandleW32 child(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
      if (child) return child;
    }
    // Explorer gone without one: the case never ran (the report says so).
    if (::WaitForSingleObject(explorerProcess, 10) == WAIT_OBJECT_0) return {};
  }
}

}  // namespace

bool InCaseDesktop() { return ::GetEnvironmentVariableW(kCaseChild, nullptr, 0) != 0; }

// Wine gives a new virtual desktop's size to the whole session as the display's: every
// program of the run, on any desktop, then sees a screen of that size until the desktop
// ends (a window of another test made larger than it is cut to it). The desktop is
// therefore exactly the screen's size.
//
// One such desktop stands at a time, across the test run's programs. Each desktop is a
// window of the screen's size on the one X display, and the pointer is the display's:
// while one case moves it in its desktop, another desktop standing over that one takes
// the pointer's events, and the first case's click or drag comes to nothing.
void RunCaseInADesktop(const std::wstring& caseName) {
  const NamedLock oneDesktop(L"Local\\quenlo-tests-desktop");
  ASSERT_TRUE(oneDesktop.held()) << "another case's desktop stood for four minutes";
  const TempDir dir(L"desktop-case");
  const std::wstring report = dir.File(L"report.xml");
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::wstring screen =
      std::to_wstring(::GetSystemMetrics(SM_CXSCREEN)) + L"x" + std::to_wstring(::GetSystemMetrics(SM_CYSCREEN));
  ProgramStart start;
  start.exe = std::wstring(windows) + L"\\explorer.exe";
  start.arguments = L"/desktop=QuenloCase" + std::to_wstring(::GetCurrentProcessId()) + L"," + screen + L" " +
                    Quoted(self) + L" --gtest_filter=" + caseName + L" --gtest_output=xml:" + report;
  ::SetEnvironmentVariableW(kCaseChild, L"1");
  const StartedProgram explorer = StartProgram(start);
  ::SetEnvironmentVariableW(kCaseChild, nullptr);
  ASSERT_TRUE(explorer) << "cannot start explorer: error " << ::GetLastError();
  // Both are gone before this case ends: they hold the test's output while they live.
  const std::wstring path(self);
  UniqueHandleW32 child =
      WaitForTheCaseProcess(explorer.processId, explorer.process.get(), path.substr(path.rfind(L'\\') + 1));
  const bool childEnded = !child || ::WaitForSingleObject(child.get(), 60000) == WAIT_OBJECT_0;
  const bool desktopEnded = ::WaitForSingleObject(explorer.process.get(), 60000) == WAIT_OBJECT_0;
  EndAndWait(child.get());
  EndAndWait(explorer.process.get());
  ASSERT_TRUE(childEnded) << "the case in the desktop did not end";
  ASSERT_TRUE(desktopEnded) << "the desktop did not end";
  const std::string xml = ReadBytes(report);
  EXPECT_NE(xml.find("<testsuites tests=\"1\" failures=\"0\" disabled=\"0\" errors=\"0\""), std::string::npos)
      << (xml.empty() ? std::string("no report") : xml);
}

}  // namespace testsupport
