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
  if (!error && !::MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ::GetLastError();
  }
  if (error) ::DeleteFileW(part.c_str());
  return error;
}
