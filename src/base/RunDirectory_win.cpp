// The folder that holds the program's file.
#include <windows.h>

#include "base/Encoding.h"
#include "base/Files.h"

// Grows the buffer until the program's path fits, then cuts it at the last backslash; a failed
// call gives an empty folder.
std::wstring RunDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A count equal to the buffer's size means the path was cut short.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

Text RunDirectoryText() { return GbkFromUtf16(RunDirectory()); }
