// The INI format of the settings file, read and rewritten as bytes in memory: GBK, or
// UTF-8 when the file starts with the UTF-8 byte order mark (Notepad's "UTF-8").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace ini {

// The longest value a read hands back; longer values are cut to this many bytes.
inline constexpr std::size_t kMaxValueBytes = 10239;

// The mark a file saved as UTF-8 by Notepad starts with; a file without it is GBK.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The value of key in section (both compared without ASCII case), trimmed of blanks and
// of one pair of enclosing quotes; empty when the section or key is missing.
[[nodiscard]] Text ReadValue(std::string_view file, std::string_view section, std::string_view key);

// The file with key set to value in section: an existing key line is replaced, a new
// key goes to the end of its section, a new section to the end of the file. Every
// other line keeps its bytes.
[[nodiscard]] Text WriteValue(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view value);

// The conversions between a UTF-8 file's values and Text, handed in by the platform
// layer. Section and key names are ASCII, alike in both encodings.
struct Utf8Codec {
  std::function<Text(std::string_view utf8)> textFromUtf8;
  std::function<std::string(std::string_view text)> utf8FromText;
};

// ReadValue over the file as it is on disk: after a UTF-8 mark the value is found in
// the UTF-8 bytes and converted to Text before it is cut to kMaxValueBytes; a file
// without the mark is read as GBK.
[[nodiscard]] Text ReadFileValue(std::string_view file, std::string_view section, std::string_view key,
                                 const Utf8Codec& codec);

// WriteValue over the file as it is on disk: a file with the UTF-8 mark keeps it and
// takes the value in UTF-8, every other line with its bytes; a file without the mark is
// written as GBK.
[[nodiscard]] Text WriteFileValue(std::string_view file, std::string_view section, std::string_view key,
                                  std::string_view value, const Utf8Codec& codec);

}  // namespace ini
