// Putting a text on the clipboard for other programs to paste, and taking one off it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Replaces the clipboard's content with the text (GBK) as Unicode text; false when
// the clipboard could not be had or the memory not be made.
bool CopyTextToClipboard(HWND owner, std::string_view text);

// The clipboard's Unicode text (CF_UNICODETEXT, which the system also makes from a
// program's 8-bit text), up to its end; none when the clipboard holds no text or could
// not be had.
[[nodiscard]] std::optional<std::wstring> ClipboardUnicodeText(HWND owner);
