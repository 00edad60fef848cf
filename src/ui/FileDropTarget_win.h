// The OLE drop target that takes files dropped on the main window.
#pragma once

#include <windows.h>

#include <string_view>

namespace FileDropTarget {
// Attaches the target to the window; false when it is attached already or OLE refuses.
bool Register(HWND window);
// Detaches it, when attached.
void Revoke();
// The window the target is attached to, or null.
[[nodiscard]] HWND AttachedWindow();

// What a drop of files calls with the dropped paths; until one is set (the program sets
// its file import) a drop is taken and nothing happens. Null clears it.
using DroppedHandler = void (*)(std::string_view droppedPaths);
void SetDroppedHandler(DroppedHandler handler);
}  // namespace FileDropTarget
