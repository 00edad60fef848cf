// The hashed name of a file's full path, for kernel objects.
#include "base/FileObjectName_win.h"

#include <windows.h>

#include <cstdint>
#include <cwctype>

std::wstring FileObjectName(const std::wstring& path) {
  std::wstring full(32768, L'\0');
  const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full.resize(n > 0 && n < full.size() ? n : 0);
  if (full.empty()) full = path;
  // FNV-1a, 64 bits: two files share a name only by chance.
  std::uint64_t h = 14695981039346656037ull;
  for (const wchar_t c : full) {
    h ^= static_cast<std::uint64_t>(std::towlower(c));
    h *= 1099511628211ull;
  }
  wchar_t hex[17] = {};
  for (int i = 15; i >= 0; --i, h >>= 4) hex[i] = L"0123456789abcdef"[h & 15];
  return hex;
}
