// The rows of a pasted text (the clipboard's Unicode text), made as a dropped file's
// lines are: one row per line (CR LF, LF or CR), converted to GBK, trimmed, empty
// lines left out, the text ending at a zero or 0x1A character as a file's does. Pure:
// the conversion to GBK is handed in (the program's percent-encodes what GBK lacks).
#pragma once

#include <functional>
#include <string_view>

#include "base/PackedTexts.h"
#include "base/Text.h"

using GbkFromUnits = std::function<Text(std::u16string_view units)>;

[[nodiscard]] PackedTexts PastedRows(std::u16string_view text, const GbkFromUnits& toGbk);
