// Opening, locking and reading the ledger's month files.
#include "submit/LedgerFile_win.h"

#include <string>
#include <vector>

#include "base/Encoding.h"
#include "submit/LedgerDate.h"
#include "submit/LedgerLine.h"
#include "submit/LogBytes.h"

namespace {

// Others may read, write, rename and delete a month file while it is open: every
// program on the ledger shares it so.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The piece a reader takes at once: memory stays small whatever the month holds.
constexpr DWORD kReadPiece = 1u << 20;

OVERLAPPED LockPlace() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLogLockOffset);
  at.OffsetHigh = static_cast<DWORD>(kLogLockOffset >> 32);
  return at;
}

}  // namespace

std::wstring LedgerFolderPath(const std::wstring& folder) { return folder + L"\\" + std::wstring(kLedgerFolderName); }

std::wstring LedgerMonthPath(const std::wstring& folder, int year, int month) {
  return LedgerFolderPath(folder) + L"\\" + Utf16FromGbk(LedgerMonthFileName(year, month));
}

UniqueFile OpenLedgerForAppend(const std::wstring& folder, int year, int month) {
  // One already there, or one another program made meanwhile, is as good.
  ::CreateDirectoryW(LedgerFolderPath(folder).c_str(), nullptr);
  return UniqueFile(::CreateFileW(LedgerMonthPath(folder, year, month).c_str(), GENERIC_READ | GENERIC_WRITE, kShare,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

UniqueFile OpenLedgerForReading(const std::wstring& path, DWORD& error) {
  UniqueFile file(
      ::CreateFileW(path.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  error = file ? 0 : ::GetLastError();
  return file;
}

LedgerFileLock::LedgerFileLock(HANDLE file) : file_(file) {
  OVERLAPPED at = LockPlace();
  locked_ = ::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != FALSE;
}

LedgerFileLock::~LedgerFileLock() {
  if (!locked_) return;
  OVERLAPPED at = LockPlace();
  ::UnlockFileEx(file_, 0, 1, 0, &at);
}

LedgerFileRead ReadLedgerFile(const std::wstring& path, const std::function<void(std::string_view)>& piece) {
  DWORD error = 0;
  const UniqueFile file = OpenLedgerForReading(path, error);
  if (!file) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LedgerFileRead::kMissing
                                                                          : LedgerFileRead::kUnread;
  }
  std::vector<char> buffer(kReadPiece);
  const LedgerFileLock lock(file.get());
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer.data(), kReadPiece, &got, nullptr)) return LedgerFileRead::kUnread;
    if (got == 0) return LedgerFileRead::kRead;
    piece(std::string_view(buffer.data(), got));
  }
}
