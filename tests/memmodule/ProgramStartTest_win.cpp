// The program itself, started in a folder of its own: with the carried kit its main
// window is skinned; with a kit that fails to map it still runs with its window, its
// settings and its log, unskinned and without a message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WinHandles_win.h"
#include "harness/TestSupport.h"

namespace {

struct Found {
  DWORD process;
  HWND main = nullptr;
  int dialogs = 0;
};

BOOL CALLBACK FindProcessWindows(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid != found->process) return TRUE;
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  if (std::wstring(name) == L"QuenloMainWindow") found->main = hwnd;
  if (std::wstring(name) == L"#32770") ++found->dialogs;
  return TRUE;
}

BOOL CALLBACK CollectEdits(HWND hwnd, LPARAM param) {
  wchar_t name[16] = {};
  ::GetClassNameW(hwnd, name, 16);
  if (::lstrcmpiW(name, L"Edit") == 0) {
    wchar_t text[512] = {};
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
  }
  return TRUE;
}

struct Observed {
  bool windowFound = false;
  bool skinned = false;
  int dialogs = 0;
  std::vector<std::wstring> edits;
  bool logCreated = false;
  bool exitedOnClose = false;
};

// Runs program (a file in the build folder) as quenlo.exe in a fresh folder holding a
// settings file, looks at its window, then closes it.
Observed RunProgramCopy(const wchar_t* program) {
  Observed seen;
  testsupport::TempDir dir(L"quenlo-kit");
  const std::wstring exe = dir.File(L"quenlo.exe");
  EXPECT_TRUE(::CopyFileW(testsupport::BuildPath(program).c_str(), exe.c_str(), FALSE));
  EXPECT_TRUE(testsupport::WriteBytes(dir.File(L"mip_push.ini"),
                                      "[mip_push]\r\napiurl=http://push.quenlo.test/urls?site=a&token=b\r\n"
                                      "xmlurl=http://sitemap.quenlo.test/sitemap.xml\r\n"));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring command = L"\"" + exe + L"\"";
  if (!::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.path().c_str(),
                        &startup, &info)) {
    ADD_FAILURE() << "could not start " << ::GetLastError();
    return seen;
  }
  const UniqueHandleW32 process(info.hProcess), thread(info.hThread);
  Found found{info.dwProcessId};
  for (int i = 0; i < 300 && !found.main; ++i) {
    ::Sleep(50);
    ::EnumWindows(FindProcessWindows, reinterpret_cast<LPARAM>(&found));
  }
  if (found.main) {
    seen.windowFound = true;
    ::Sleep(500);  // a message box, were one coming, would be up by now
    found.dialogs = 0;
    ::EnumWindows(FindProcessWindows, reinterpret_cast<LPARAM>(&found));
    seen.dialogs = found.dialogs;
    // The kit marks every window it subclasses; the marks are readable from here.
    seen.skinned = ::GetPropW(found.main, L"QuenloSkin.Kind") != nullptr;
    ::EnumChildWindows(found.main, CollectEdits, reinterpret_cast<LPARAM>(&seen.edits));
    seen.logCreated = testsupport::FileExists(dir.File(L"success.txt"));
    ::PostMessageW(found.main, WM_CLOSE, 0, 0);
  }
  seen.exitedOnClose = ::WaitForSingleObject(process.get(), 15000) == WAIT_OBJECT_0;
  if (!seen.exitedOnClose) ::TerminateProcess(process.get(), 1);
  return seen;
}

void ExpectRunning(const Observed& seen) {
  ASSERT_TRUE(seen.windowFound);
  EXPECT_EQ(seen.dialogs, 0);
  ASSERT_GE(seen.edits.size(), 2u);
  EXPECT_EQ(seen.edits[0], L"http://push.quenlo.test/urls?site=a&token=b");
  EXPECT_EQ(seen.edits[1], L"http://sitemap.quenlo.test/sitemap.xml");
  EXPECT_TRUE(seen.logCreated);
  EXPECT_TRUE(seen.exitedOnClose);
}

TEST(ProgramStart, CarriedKitSkinsTheMainWindow) {
  const Observed seen = RunProgramCopy(L"quenlo.exe");
  ExpectRunning(seen);
  EXPECT_TRUE(seen.skinned);
}

TEST(ProgramStart, KitThatFailsToMapLeavesTheProgramRunningUnskinnedAndSilent) {
  const Observed seen = RunProgramCopy(L"tests\\memmodule\\quenlo_brokenkit.exe");
  ExpectRunning(seen);
  EXPECT_FALSE(seen.skinned);
}

}  // namespace
