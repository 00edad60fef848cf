// The program itself, started in a folder of its own: with the carried kit its main
// window is skinned; with a kit that fails to map it still runs with its window, its
// settings and its log, unskinned and without a message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"

namespace {

// The process's dialog boxes now, shown or not.
int DialogCount(DWORD processId) {
  int dialogs = 0;
  for (HWND hwnd : testsupport::TopLevelWindowsOf(processId)) {
    if (testsupport::ClassNameOf(hwnd) == L"#32770") ++dialogs;
  }
  return dialogs;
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
  EXPECT_TRUE(testsupport::WriteBytes(dir.File(L"mip_push.ini"),
                                      "[mip_push]\r\napiurl=http://push.quenlo.test/urls?site=a&token=b\r\n"
                                      "xmlurl=http://sitemap.quenlo.test/sitemap.xml\r\n"));
  testsupport::RunningProgram running(dir.path(), program);
  if (!running.started()) {
    ADD_FAILURE() << "could not start a copy of the program";
    return seen;
  }
  const HWND main = running.WaitForWindow();
  if (main) {
    seen.windowFound = true;
    // A message box of the start-up would be up once the start-up is over.
    EXPECT_TRUE(running.WaitUntilStartedUp());
    seen.dialogs = DialogCount(running.processId());
    // The kit marks every window it subclasses; the marks are readable from here.
    seen.skinned = ::GetPropW(main, L"QuenloSkin.Kind") != nullptr;
    for (HWND edit : testsupport::ChildrenOfClass(main, L"Edit")) {
      seen.edits.push_back(testsupport::WindowTextOf(edit));
    }
    seen.logCreated = testsupport::FileExists(dir.File(L"success.txt"));
  }
  seen.exitedOnClose = running.CloseAndWait(15000);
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
