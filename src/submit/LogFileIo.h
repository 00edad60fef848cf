// The file operations the shared success log makes on its open file, as a port: the
// system's own in the programs; a test hands in one that fails where it wants to see
// what the log makes of a failed read, write or flush. Declared without platform
// headers: a handle is the system's file handle, and each call answers 0 or the
// system's error code.
#pragma once

class LogFileIo {
 public:
  using Handle = void*;
  virtual ~LogFileIo() = default;
  // Reads up to want bytes at offset; got is 0 at the file's end.
  virtual unsigned long ReadAt(Handle file, unsigned long long offset, void* into, unsigned long want,
                               unsigned long& got) = 0;
  // Writes the bytes at offset; written may come short of size (a full disk).
  virtual unsigned long WriteAt(Handle file, unsigned long long offset, const void* from, unsigned long size,
                                unsigned long& written) = 0;
  // Puts what was written on the disk itself.
  virtual unsigned long Flush(Handle file) = 0;
};

// The system's: ReadFile, WriteFile and FlushFileBuffers.
[[nodiscard]] LogFileIo& SystemLogFileIo();
