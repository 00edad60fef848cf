// The OLE drop target that takes files dropped on the main window.
#pragma once

#include <windows.h>

namespace FileDropTarget {
// Attaches the target to the window; false when it is attached already or OLE refuses.
bool Register(HWND window);
// Detaches it, when attached.
void Revoke();
}  // namespace FileDropTarget
