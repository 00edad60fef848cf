// The write-beside-and-move of whole files.
#include "base/ReplacingWrite_win.h"

#include <windows.h>

#include <algorithm>

#include "base/WinHandles_win.h"

namespace {

// A new file beside target that no other file has the name of: target's name with a
// number and ".part" added.
UniqueFile CreateSibling(const std::wstring& target, std::wstring& name, DWORD& error) {
  for (unsigned n = ::GetCurrentProcessId() % 1000;; ++n) {
    name = target + L"." + std::to_wstring(n) + L".part";
    UniqueFile file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return file;
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
  }
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // One call per gigabyte at most: WriteFile counts in a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Moves the written file over target. The rename is one step, so a reader finds the
// old file or the new one; but it is refused while another program has target open,
// even one that shares its deletion. Then the open file is moved aside first (which a
// program that shares deletion allows), the new one put in its place, and the old one
// deleted: the reader goes on reading it until it lets go, and then it is gone.
DWORD MoveOver(const std::wstring& part, const std::wstring& target) {
  if (::MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const DWORD error = ::GetLastError();
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return error;
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return error;
  }
  std::wstring aside;
  for (unsigned n = ::GetCurrentProcessId() % 1000;; ++n) {
    aside = target + L"." + std::to_wstring(n) + L".old";
    if (::MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) break;
    const DWORD asideError = ::GetLastError();
    if (asideError != ERROR_FILE_EXISTS && asideError != ERROR_ALREADY_EXISTS) return error;
  }
  if (!::MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD moveError = ::GetLastError();
    ::MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    return moveError;
  }
  ::DeleteFileW(aside.c_str());
  return 0;
}

}  // namespace

unsigned long WriteFileReplacing(const std::wstring& target, std::string_view bytes) {
  std::wstring part;
  DWORD error = 0;
  UniqueFile file = CreateSibling(target, part, error);
  if (!file) return error ? error : static_cast<DWORD>(ERROR_CANNOT_MAKE);
  error = 0;
  // On the disk before the move: a crash just after it never leaves an empty target.
  if (!WriteAll(file.get(), bytes) || !::FlushFileBuffers(file.get())) error = ::GetLastError();
  file.reset();
  if (!error) error = MoveOver(part, target);
  if (error) ::DeleteFileW(part.c_str());
  return error;
}
