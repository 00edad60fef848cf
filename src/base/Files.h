// Files, the program's own folder, the message queue and message boxes: the platform
// side of the application core, declared without platform headers.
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

// Dispatches this thread's queued messages until the queue is empty or the next one
// is the quit message, which stays queued.
void ProcessPendingMessages();

inline constexpr unsigned kMessagePlain = 0;   // OK button, no icon
inline constexpr unsigned kMessageError = 16;  // OK button, error icon
inline constexpr unsigned kMessageInformation = 64;  // OK button, information icon
// A modal box without an owner; task-modal unless the style asks for system-modal.
// Returns 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
int ShowMessage(std::string_view text, unsigned style = kMessagePlain, std::string_view caption = "信息：");
