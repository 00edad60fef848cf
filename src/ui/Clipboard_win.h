// Putting a text on the clipboard for other programs to paste.
#pragma once

#include <windows.h>

#include <string_view>

// Replaces the clipboard's content with the text (GBK) as Unicode text; false when
// the clipboard could not be had or the memory not be made.
bool CopyTextToClipboard(HWND owner, std::string_view text);
