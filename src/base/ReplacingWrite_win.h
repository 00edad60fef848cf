// Writing a whole file so that a failure never leaves half of it behind.
#pragma once

#include <string>
#include <string_view>

// Writes the bytes to a new file beside target (a name no other process uses at the
// same time), puts them on the disk and moves that file over target, also while another
// program has target open and shares its deletion; on any failure the new file is
// removed and target is left as it was. Returns 0, or the system's error code of the
// step that failed.
[[nodiscard]] unsigned long WriteFileReplacing(const std::wstring& target, std::string_view bytes);
