// The INI format of the settings file, read and rewritten as GBK bytes in memory.
#pragma once

#include <string_view>

#include "base/Text.h"

namespace ini {

// The longest value a read hands back; longer values are cut to this many bytes.
inline constexpr std::size_t kMaxValueBytes = 10239;

// The value of key in section (both compared without ASCII case), trimmed of blanks and
// of one pair of enclosing quotes; empty when the section or key is missing.
[[nodiscard]] Text ReadValue(std::string_view file, std::string_view section, std::string_view key);

// The file with key set to value in section: an existing key line is replaced, a new
// key goes to the end of its section, a new section to the end of the file. Every
// other line keeps its bytes.
[[nodiscard]] Text WriteValue(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view value);

}  // namespace ini
