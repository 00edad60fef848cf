// The URLs that a program on a success log pushed and could not log (the log is
// read-only to it, or the write failed), shared by every program that has the same log
// open: the other program learns of them as it learns of the lines appended to the
// file, so it does not push them again while either program runs. A named section of
// the system's memory, gone with the last program that has it; once it is full, later
// ones are no longer shared.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/WinHandles_win.h"

class UnloggedList {
 public:
  UnloggedList() = default;
  ~UnloggedList() { Close(); }
  UnloggedList(const UnloggedList&) = delete;
  UnloggedList& operator=(const UnloggedList&) = delete;

  // The list of the log at logPath, made by the first program that opens it.
  void Open(const std::wstring& logPath);
  void Close();
  void Add(std::string_view url);
  // Hands every URL added since the last call, by any program (this one too), to take.
  void TakeNew(const std::function<void(std::string_view)>& take);

 private:
  struct Section;
  UniqueHandleW32 mapping_;
  UniqueHandleW32 turn_;  // one program at a time adds or reads
  Section* section_ = nullptr;
  std::uint32_t read_ = 0;  // how far this program has read the entries
};
