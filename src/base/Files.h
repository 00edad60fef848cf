// Files and the program's own folder: the platform side of the application core's file
// work, declared without platform headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"

// Names a file opened by OpenFile; 0 names none.
using FileHandle = std::uint32_t;

// Open modes: 1 read; 2 write; 3 read and write (all three need the file); 4 write,
// created or emptied; 5 write, created when missing; 6 read and write, created when
// missing. Shares: 1 others may read and write; 2 others may not read; 3 others may
// not write; 4 others may not open it. Paths are wide so that any folder name works.
[[nodiscard]] FileHandle OpenFile(const std::wstring& path, int mode = 3, int share = 1);
[[nodiscard]] FileHandle OpenFile(std::string_view path, int mode = 3, int share = 1);
[[nodiscard]] Text ReadWholeText(FileHandle file);
[[nodiscard]] ByteBlock ReadWholeBytes(FileHandle file);
bool WriteLine(FileHandle file, std::string_view text);
// Asks the system to put what was written on the disk itself.
bool FlushFile(FileHandle file);
void CloseFile(FileHandle file);

// The folder that holds the program's file, without a trailing backslash.
[[nodiscard]] std::wstring RunDirectory();
[[nodiscard]] Text RunDirectoryText();
