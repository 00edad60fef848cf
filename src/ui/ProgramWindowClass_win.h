// The window class of a top-level window of the program: the arrow cursor, the dialog
// face behind the controls and the program's icon at the system's sizes (caption,
// taskbar, Alt+Tab; shared images owned by the system, and the system's default icon
// for an executable without the program's).
#pragma once

#include <windows.h>

enum class ProgramIcons {
  kBoth,       // a window of the taskbar: the large icon and the caption's small one
  kSmallOnly,  // a dialog: the caption's small icon only
};

// Registers the class once; a window opened again finds it registered.
void RegisterProgramWindowClass(const wchar_t* name, WNDPROC proc, ProgramIcons icons);
