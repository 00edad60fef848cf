// The push ledger's month files on the Win32 file API, as its writers and readers share
// them: every program opens a file letting the others read, write, rename and delete
// it, and appends or reads it under one byte-range lock far past its end, so that no
// reader meets half a line and no two appends interleave.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/WinHandles_win.h"

// folder\history, and folder\history\YYYY-MM.csv.
[[nodiscard]] std::wstring LedgerFolderPath(const std::wstring& folder);
[[nodiscard]] std::wstring LedgerMonthPath(const std::wstring& folder, int year, int month);

// For appending (made when missing, in a history folder made when missing), or for
// reading (only when there); empty when it cannot be.
[[nodiscard]] UniqueFile OpenLedgerForAppend(const std::wstring& folder, int year, int month);
[[nodiscard]] UniqueFile OpenLedgerForReading(const std::wstring& path, DWORD& error);

// The ledger's lock for the length of one append or one read; waits for the other
// program's. On a file system without byte-range locks there is none, and the file
// works unshared.
class LedgerFileLock {
 public:
  explicit LedgerFileLock(HANDLE file);
  ~LedgerFileLock();
  LedgerFileLock(const LedgerFileLock&) = delete;
  LedgerFileLock& operator=(const LedgerFileLock&) = delete;

 private:
  HANDLE file_;
  bool locked_ = false;
};

enum class LedgerFileRead {
  kRead,     // every byte was handed over
  kMissing,  // there is no such file (or no history folder)
  kUnread,   // it is there but could not be opened or read to its end
};
// Hands the whole file to piece, a megabyte at a time, under the ledger's lock.
LedgerFileRead ReadLedgerFile(const std::wstring& path, const std::function<void(std::string_view)>& piece);
