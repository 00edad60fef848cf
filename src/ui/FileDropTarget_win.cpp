// Drop target placeholder: files cannot be dropped yet.
#include "ui/FileDropTarget_win.h"

namespace FileDropTarget {
bool Register(HWND) { return false; }
void Revoke() {}
}  // namespace FileDropTarget
