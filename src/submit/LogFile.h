// success.txt as the window and the console program share it on one folder. Every read
// and every append happens under a lock on the file itself, at the file's true end, so
// no line is lost, torn or doubled however the two programs interleave; each program
// learns the lines the other appended; and a URL is held, against the other program
// too, for the whole of its submission, so the two never push the same URL.
// Declared without platform headers; built in LogFile_win.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "submit/LogFileIo.h"

class LogFile {
 public:
  // The file is read, written and flushed through ops (the system's when null), which
  // must outlive the log.
  explicit LogFile(LogFileIo* ops = nullptr);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  enum class Access {
    kReadWrite,  // created when missing
    kReadOnly,   // never created or written; a missing file reads as empty
  };
  enum class OpenResult {
    kOpened,        // text is the whole file (a missing file, read only, is empty)
    kNotOpened,     // the file is there but could not be opened (held, no access)
    // For writing: there is no file, and none could be made (a read-only folder):
    // nothing was ever logged there. The holds still work, over a stand-in file.
    kNotCreated,
    kNotReadWhole,  // open, but it could not be read whole: text holds the part read
  };
  // Opens the file and hands out its whole text as it stands (read under the lock).
  // Not read whole, appends still go to the file's true end and the lines appended
  // from then on are seen. error, when asked for, takes the system's error code of a
  // failure (ERROR_NOT_ENOUGH_MEMORY for a file too large to hold).
  OpenResult Open(const std::wstring& path, Access access, Text& text, unsigned long* error = nullptr);
  void Close();
  [[nodiscard]] bool IsOpen() const;
  // Open, and this program may write it (not only read it).
  [[nodiscard]] bool IsWritable() const;

  // True when a line equal to url has been appended since Open, by this program or
  // another, or when a program on this log pushed url and could not log it (while one
  // of the programs still runs); the file's new end is read first when it has grown.
  [[nodiscard]] bool AppendedSince(std::string_view url);

  enum class AppendResult { kWritten, kAlreadyThere, kFailed };
  // Appends url and its line end at the file's end in one write and puts it on the disk
  // before returning; nothing when another program appended the same line meanwhile.
  // kFailed also when the line was written but the system could not put it on the disk.
  // A URL the file could not take (read only, a failed write) is still made known to the
  // other programs on the log, as AppendedSince tells.
  AppendResult Append(std::string_view url);
  // The same for many URLs at once, in one write and one flush (the IndexNow log takes
  // a request's 10,000 URLs so): the lines another program appended meanwhile are left
  // out; kFailed when any line is not on the disk.
  AppendResult AppendLines(std::span<const std::string_view> urls);

  // While a Hold lives, no other program on this file and no other thread here holds
  // the same URL, whether this program may write the file, only read it, or (kNotCreated)
  // has no file at all. Released when it goes; a program that dies releases its holds.
  class Hold {
   public:
    Hold() = default;
    ~Hold();
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // False when the URL stayed held elsewhere for the whole wait, or the wait was
    // given up at a stop (then cancelled() says so).
    [[nodiscard]] bool held() const { return held_; }
    [[nodiscard]] bool cancelled() const { return cancelled_; }

   private:
    friend class LogFile;
    void Release();
    LogFile* log_ = nullptr;
    unsigned long long offset_ = 0;
    bool locked_ = false;  // the file's byte is locked (none without a file, or byte locks)
    bool held_ = false;
    bool cancelled_ = false;
  };
  // Waits at most timeout for the URL to be free, and no longer once stop is set.
  [[nodiscard]] Hold HoldUrl(std::string_view url, std::chrono::milliseconds timeout,
                             const std::atomic<bool>* stop = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
