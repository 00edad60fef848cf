// Names for the kernel objects that the programs on one folder share about one of its
// files (a turn at the settings file, the success log's list of unlogged pushes).
#pragma once

#include <string>

// A short name that stands for the file: its full path without case, hashed. Object
// names hold no backslash and are short; a path may be neither.
[[nodiscard]] std::wstring FileObjectName(const std::wstring& path);
