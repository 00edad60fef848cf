// The real program, started as the user starts it, shows this window: the list with
// its one sample row and the window registered for dropped files.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "ui/MainWindow_win.h"

namespace {

TEST(ProgramWindow, StartsWithTheSampleRowAndTakesDrops) {
  testsupport::TempDir dir(L"程序窗口");
  testsupport::RunningProgram program(dir.path());
  ASSERT_TRUE(program.started());
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  RECT r{};
  ::GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 500);
  EXPECT_EQ(r.bottom - r.top, 350);
  const HWND list = ::GetDlgItem(window, MainWindow::kIdUrlList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 220);
  EXPECT_NE(::GetPropW(window, L"OleDropTargetInterface"), nullptr);
  ASSERT_TRUE(program.CloseAndWait());
  EXPECT_EQ(program.exitCode(), 0u);
}

}  // namespace
