/*
 * Describes a window class in one WNDCLASSEXW and registers it under the executable's own module
 * handle, so CreateWindowExW has to be given that same instance. A second call with a name already
 * registered fails inside RegisterClassExW and leaves the first class, with its procedure and
 * icons, in force.
 */
#include "ui/ProgramWindowClass_win.h"

#include "ui/ProgramIcon.h"

namespace {

HICON SharedProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON,
                                         ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric),
                                         LR_SHARED));
}

}  // namespace

void RegisterProgramWindowClass(const wchar_t* name, WNDPROC proc, ProgramIcons icons) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIconSm = SharedProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
  if (icons == ProgramIcons::kBoth) {
    wc.hIcon = SharedProgramIcon(instance, SM_CXICON, SM_CYICON);
    if (!wc.hIcon) wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  }
  // A class brush given as a system colour is the colour's index plus one, so that index 0 is not
  // read as no brush: COLOR_BTNFACE is 15 and 16 is stored.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  ::RegisterClassExW(&wc);
}
