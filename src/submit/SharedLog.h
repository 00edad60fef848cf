// success.txt as the window and the console program share it on one folder. Every read
// and every append happens under a lock on the file itself, at the file's true end, so
// no line is lost, torn or doubled however the two programs interleave; each program
// learns the lines the other appended; and a URL is held, against the other program
// too, for the whole of its submission, so the two never push the same URL.
// Declared without platform headers; built in SharedLog_win.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/Text.h"

class SharedLog {
 public:
  SharedLog();
  ~SharedLog();
  SharedLog(const SharedLog&) = delete;
  SharedLog& operator=(const SharedLog&) = delete;

  enum class Access {
    kReadWrite,  // created when missing
    kReadOnly,   // never created or written; a missing file reads as empty
  };
  // Opens the file and hands out its whole text as it stands (read under the lock).
  // False when it cannot be opened (a missing file, read only, is no failure).
  bool Open(const std::wstring& path, Access access, Text& text);
  void Close();
  [[nodiscard]] bool IsOpen() const;

  // True when a line equal to url has been appended since Open, by this program or
  // another; the file's new end is read first when it has grown.
  [[nodiscard]] bool AppendedSince(std::string_view url);

  enum class AppendResult { kWritten, kAlreadyThere, kFailed };
  // Appends url and its line end at the file's end in one write and puts it on the disk
  // before returning; nothing when another program appended the same line meanwhile.
  AppendResult Append(std::string_view url);

  // While a Hold lives, no other program on this file and no other thread here holds
  // the same URL. Released when it goes; a program that dies releases its holds.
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
    friend class SharedLog;
    void Release();
    SharedLog* log_ = nullptr;
    unsigned long long offset_ = 0;
    bool locked_ = false;  // the file's byte is locked (not for a read-only log)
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
