// Files and the program's own folder: the platform side of the application core's file
// work, declared without platform headers. A File owns its open handle and closes it
// when it goes; paths are wide so that any folder name works.
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

// What the program does with a file, and whether the open makes it.
enum class FileMode {
  kRead,              // an existing file, for reading
  kWrite,             // an existing file, for writing
  kReadWrite,         // an existing file, for both
  kWriteEmptied,      // for writing, made or emptied
  kWriteCreated,      // for writing, made when missing, kept otherwise
  kReadWriteCreated,  // for both, made when missing, kept otherwise
};
// What others may do with it while it is open.
enum class FileShare { kAll, kNoReading, kNoWriting, kNone };

class File {
 public:
  File() = default;
  // Opens the file; the object is empty (false) when it cannot be.
  File(const std::wstring& path, FileMode mode, FileShare share = FileShare::kAll);
  // A GBK path, converted to the wide path it names.
  File(std::string_view path, FileMode mode, FileShare share = FileShare::kAll);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  [[nodiscard]] explicit operator bool() const { return handle_ != nullptr; }
  // The file's bytes from the current position to its end, read in one pass into a
  // buffer sized once; afterwards the position stands at the end. Empty on failure.
  [[nodiscard]] ByteBlock ReadWholeBytes();
  // The same as a Text, cut before its first zero or end-of-file byte (TextEndMark).
  [[nodiscard]] Text ReadWholeText();
  // The text and CR LF in one write at the current position, so a killed process never
  // leaves half a line; a failed write leaves the position where it was.
  bool WriteLine(std::string_view text);
  // Asks the system to put what was written on the disk itself.
  bool Flush();
  void Close();

 private:
  void* handle_ = nullptr;  // the system's handle; null when none is open
};

// The folder that holds the program's file, without a trailing backslash.
[[nodiscard]] std::wstring RunDirectory();
[[nodiscard]] Text RunDirectoryText();
