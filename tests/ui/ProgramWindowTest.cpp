// The real program, started as the user starts it, shows this window: the list with
// its one sample row and the window registered for dropped files, at the display's
// scale; it keeps its place in mip_push.ini between runs, falling back to the centred
// window for a place on no monitor or a value it cannot read; and the list's menu opens
// its history window, skinned, over the program's history, and its IndexNow settings,
// whose key shows or hides the list's IndexNow column.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "harness/MessageBoxWatcher.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "ui/HistoryWindow_win.h"
#include "ui/IndexNowDialog_win.h"
#include "ui/MainWindow_win.h"
#include "ui/ResultsMenu_win.h"
#include "ui/ScaleExpectations.h"

namespace {

using uitest::DesignOuter;
using uitest::DisplayDpi;
using uitest::RectText;
using uitest::Scaled;

RECT WindowRectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

// Moves another process's window to a rect in physical pixels. Wine tells a caller that
// another process's window has 96 DPI and maps a per-monitor aware caller's rect from
// the display's DPI to that, so at another scale the move is made from a thread that is
// not DPI-aware, whose co-ordinates it leaves as they are.
bool MoveOtherProcessWindow(HWND window, const RECT& to) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  using SetThreadContextFn = HANDLE(WINAPI*)(HANDLE);
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  const auto dpiOf = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow")));
  const auto setContext = reinterpret_cast<SetThreadContextFn>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
  const bool remaps = dpiOf && setContext && static_cast<int>(dpiOf(window)) != DisplayDpi();
  const HANDLE unaware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));  // DPI_AWARENESS_CONTEXT_UNAWARE
  const HANDLE before = remaps ? setContext(unaware) : nullptr;
  const BOOL moved = ::SetWindowPos(window, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                                    SWP_NOZORDER | SWP_NOACTIVATE);
  if (before) setContext(before);
  return moved != FALSE;
}

RECT CentredAtTheDesignSize() {
  const SIZE design = DesignOuter(DisplayDpi());
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - design.cx) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - design.cy) / 2;
  return {x, y, x + design.cx, y + design.cy};
}

TEST(ProgramWindow, StartsWithTheSampleRowAndTakesDrops) {
  testsupport::TempDir dir(L"程序窗口");
  testsupport::RunningProgram program(dir.path());
  ASSERT_TRUE(program.started());
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(RectText(WindowRectOf(window)), RectText(CentredAtTheDesignSize()));
  const HWND list = ::GetDlgItem(window, MainWindow::kIdUrlList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), Scaled(219, DisplayDpi()));
  EXPECT_NE(::GetPropW(window, L"OleDropTargetInterface"), nullptr);
  ASSERT_TRUE(program.CloseAndWait());
  EXPECT_EQ(program.exitCode(), 0u);
}

// Starts the program in folder, runs what the test does with its window, and closes it.
template <typename Fn>
void WithProgram(const std::wstring& folder, Fn&& fn) {
  testsupport::RunningProgram program(folder);
  ASSERT_TRUE(program.started());
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  fn(window);
  ASSERT_TRUE(program.CloseAndWait());
  EXPECT_EQ(program.exitCode(), 0u);
}

TEST(ProgramWindow, KeepsItsPlaceSizeAndMaximizedStateBetweenRuns) {
  testsupport::TempDir dir(L"窗口位置");
  const SIZE design = DesignOuter(DisplayDpi());
  const RECT moved = {60, 50, 60 + design.cx + 120, 50 + design.cy + 80};
  const std::string movedText = "60,50," + std::to_string(design.cx + 120) + "," + std::to_string(design.cy + 80);
  WithProgram(dir.path(), [&](HWND window) {
    ASSERT_TRUE(MoveOtherProcessWindow(window, moved));
    EXPECT_EQ(RectText(WindowRectOf(window)), RectText(moved));
  });
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyWindow), movedText + ",0");

  // The next start stands there; maximized at the close, it comes back maximized, with
  // the same place to restore to.
  WithProgram(dir.path(), [&](HWND window) {
    EXPECT_EQ(RectText(WindowRectOf(window)), RectText(moved));
    EXPECT_FALSE(::IsZoomed(window));
    ::ShowWindow(window, SW_MAXIMIZE);
    EXPECT_TRUE(::IsZoomed(window));
  });
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyWindow), movedText + ",1");
  WithProgram(dir.path(), [&](HWND window) {
    EXPECT_TRUE(::IsZoomed(window));
    ::ShowWindow(window, SW_RESTORE);
    EXPECT_EQ(RectText(WindowRectOf(window)), RectText(moved));
  });
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyWindow), movedText + ",0");
  // The other settings stay as they were.
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyApiUrl), "");
}

TEST(ProgramWindow, APlaceOnNoMonitorOrABadValueGivesTheCentredWindow) {
  const SIZE design = DesignOuter(DisplayDpi());
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  const std::string size = std::to_string(design.cx) + "," + std::to_string(design.cy);
  struct Case {
    std::string kept;
    RECT expected;
  } const cases[] = {
      {std::to_string(screenWidth + 50) + ",100," + size + ",0", CentredAtTheDesignSize()},  // right of the screen
      {"100," + std::to_string(-design.cy - 40) + "," + size + ",1", CentredAtTheDesignSize()},  // above it
      {"-5000,-5000," + size + ",0", CentredAtTheDesignSize()},
      {"100,100,garbage", CentredAtTheDesignSize()},
      {"100,100," + size, CentredAtTheDesignSize()},
      // On the screen, but smaller than the design: there, at the design size.
      {"30,40,200,100,0", RECT{30, 40, 30 + design.cx, 40 + design.cy}},
      // Partly on the screen: a monitor holds some of it, so it is used as it is.
      {std::to_string(screenWidth - 100) + "," + std::to_string(screenHeight - 80) + "," + size + ",0",
       RECT{screenWidth - 100, screenHeight - 80, screenWidth - 100 + design.cx, screenHeight - 80 + design.cy}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    testsupport::TempDir dir(L"窗口位置");
    WriteSettingIn(dir.path(), kKeyWindow, c.kept);
    WithProgram(dir.path(), [&](HWND window) {
      EXPECT_EQ(RectText(WindowRectOf(window)), RectText(c.expected));
      EXPECT_FALSE(::IsZoomed(window));
    });
  }
}

// The program's history window, opened from the list's menu: owned by the main window,
// skinned as it is, one of it however often the item is chosen; the program's history
// is empty and its folder not made yet, which the folder button says.
TEST(ProgramWindow, TheListsMenuOpensOneHistoryWindowOverTheProgramsHistory) {
  testsupport::TempDir dir(L"推送记录");
  WithProgram(dir.path(), [&](HWND window) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    auto histories = [&] {
      std::vector<HWND> found;
      for (const HWND w : testsupport::TopLevelWindowsOf(processId)) {
        if (::IsWindowVisible(w) && testsupport::WindowTextOf(w) == L"推送记录") found.push_back(w);
      }
      return found;
    };
    auto waitForOne = [&] {
      for (int i = 0; i < 1000 && histories().empty(); ++i) ::Sleep(10);
      return histories();
    };
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(ResultsMenu::kIdHistory, 0), 0);
    const std::vector<HWND> opened = waitForOne();
    ASSERT_EQ(opened.size(), 1u) << "no history window came";
    const HWND history = opened[0];
    EXPECT_EQ(::GetWindow(history, GW_OWNER), window);
    EXPECT_NE(::GetPropW(history, L"QuenloSkin.Kind"), nullptr) << "the history window is not skinned";
    const HWND days = ::GetDlgItem(history, HistoryWindow::kIdDays);
    EXPECT_NE(::GetPropW(days, L"QuenloSkin.Kind"), nullptr) << "the days table is not skinned";
    EXPECT_NE(::GetPropW(::GetDlgItem(history, HistoryWindow::kIdOpenFolder), L"QuenloSkin.Kind"), nullptr);
    EXPECT_EQ(::SendMessageW(days, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(testsupport::WindowTextOf(::GetDlgItem(history, HistoryWindow::kIdSummary)), L"最近 30 天没有推送记录");

    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(ResultsMenu::kIdHistory, 0), 0);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer);  // the command handled
    EXPECT_EQ(histories(), opened) << "the item made a second window";

    const testsupport::MessageBoxWatcher boxes(processId);
    const HWND button = ::GetDlgItem(history, HistoryWindow::kIdOpenFolder);
    ::PostMessageW(history, WM_COMMAND, MAKEWPARAM(HistoryWindow::kIdOpenFolder, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    ASSERT_TRUE(boxes.WaitFor(1));
    EXPECT_EQ(boxes.Seen()[0].text, L"还没有推送记录：记录文件夹不存在。\n" + dir.path() + L"\\history");
  });
}

// IndexNow's column in the real program: there from the start while mip_push.ini holds a
// key, never without one; the dialog opened from the list's menu (skinned, owned by the
// window, which takes no input meanwhile) writes what 确定 keeps, and the column follows
// at once: gone when the key is emptied, back when one is set, with the default endpoint
// kept beside it.
TEST(ProgramWindow, TheIndexNowColumnFollowsTheKeyTheDialogKeeps) {
  testsupport::TempDir dir(L"IndexNow");
  const auto columns = [](HWND window) {
    const HWND list = ::GetDlgItem(window, MainWindow::kIdUrlList);
    return static_cast<int>(::SendMessageW(reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)),
                                           HDM_GETITEMCOUNT, 0, 0));
  };
  WithProgram(dir.path(), [&](HWND window) { EXPECT_EQ(columns(window), 3); });
  EXPECT_FALSE(testsupport::FileExists(dir.File(L"indexnow.txt")));
  WriteSettingIn(dir.path(), kKeyIndexNowKey, "a1B2-c3D4e5F6g7H");
  WithProgram(dir.path(), [&](HWND window) {
    ASSERT_EQ(columns(window), 4);
    const HWND list = ::GetDlgItem(window, MainWindow::kIdUrlList);
    EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 3, 0), Scaled(110, DisplayDpi()));
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    // Opens the dialog (showing the key kept), types the key and presses 确定; the
    // command has returned once the window answers again.
    const auto keep = [&](const std::wstring& shown, const std::wstring& key) {
      ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(ResultsMenu::kIdIndexNowSettings, 0), 0);
      HWND dialog = nullptr;
      for (int i = 0; i < 1000 && !dialog; ++i) {
        dialog = testsupport::FindVisibleWindow(processId, L"IndexNow 设置", L"QuenloIndexNowDialog");
        if (!dialog) ::Sleep(10);
      }
      ASSERT_NE(dialog, nullptr) << "no dialog came";
      EXPECT_EQ(::GetWindow(dialog, GW_OWNER), window);
      EXPECT_FALSE(::IsWindowEnabled(window)) << "the window takes input under the dialog";
      EXPECT_NE(::GetPropW(dialog, L"QuenloSkin.Kind"), nullptr) << "the dialog is not skinned";
      EXPECT_EQ(testsupport::WindowTextOf(::GetDlgItem(dialog, IndexNowDialog::kIdKeyEdit)), shown);
      ::SendMessageW(::GetDlgItem(dialog, IndexNowDialog::kIdKeyEdit), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(key.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      for (int i = 0; i < 1000 && ::IsWindow(dialog); ++i) ::Sleep(10);
      EXPECT_FALSE(::IsWindow(dialog));
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer);
      EXPECT_TRUE(::IsWindowEnabled(window));
    };
    ASSERT_NO_FATAL_FAILURE(keep(L"a1B2-c3D4e5F6g7H", L""));
    EXPECT_EQ(columns(window), 3);
    EXPECT_EQ(ReadSettingIn(dir.path(), kKeyIndexNowKey), "");
    EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), Scaled(219, DisplayDpi()));
    ASSERT_NO_FATAL_FAILURE(keep(L"", L"a1B2-c3D4e5F6g7H"));
    EXPECT_EQ(columns(window), 4);
  });
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyIndexNowKey), "a1B2-c3D4e5F6g7H");
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyIndexNowUrl), "https://api.indexnow.org/indexnow");
  EXPECT_EQ(ReadSettingIn(dir.path(), kKeyIndexNowKeyLocation), "");
}

}  // namespace
