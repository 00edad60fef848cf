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

// What a drop of files calls with the dropped paths; ImportDroppedFile unless replaced
// (null restores it). Tests put their own here to see what a drop hands on.
using DroppedHandler = void (*)(std::string_view droppedPaths);
void SetDroppedHandler(DroppedHandler handler);
}  // namespace FileDropTarget
