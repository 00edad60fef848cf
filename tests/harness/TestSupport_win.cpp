// Test helpers over the Win32 file API.
#include "harness/TestSupport.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "base/WinHandles_win.h"

namespace testsupport {
namespace {

// Gives tests their temporary directories, whole-file reads and writes, and conversion between GBK
// and UTF-8 on Win32. Text passes through UTF-16: FromCodePage decodes it, ToCodePage encodes it,
// and Gbk and Utf8 chain the two in opposite directions. A TempDir makes its directory on
// construction and has RemoveTree empty and remove it on destruction, so handles to files in it
// should be closed by then.
void CloseFind(HANDLE find) { ::FindClose(find); }
using UniqueFind = UniqueHandle<HANDLE, CloseFind, -1>;

// The first call, with no buffer, returns the number of UTF-16 units and the second fills a string
// of that size. Empty text returns early because the API treats a length of zero as an error.
std::wstring FromCodePage(unsigned cp, std::string_view s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Measures and then fills, as FromCodePage does. The last two arguments have to be null when the
// code page is CP_UTF8.
std::string ToCodePage(unsigned cp, std::wstring_view w) {
  if (w.empty()) return {};
  const int n = ::WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  const UniqueFind find(::FindFirstFileW((path + L"\\*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      // In a do-while loop, continue still evaluates the condition, so the search moves on.
      // Entering "." or ".." would recurse without end or climb out of the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      // RemoveDirectoryW takes an empty directory and nothing else, so a child's contents go
      // before the child.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(find.get(), &data));
  }
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryW(path.c_str());
}

}  // namespace

TempDir::TempDir(std::wstring_view hint) {
  // Shared by all TempDir objects of the process; being atomic, it gives threads different
  // numbers.
  static std::atomic<int> counter{0};
  wchar_t base[MAX_PATH];
  ::GetTempPathW(MAX_PATH, base);
  std::wstring root(base);
  if (!root.empty() && root.back() == L'\\') root.pop_back();
  for (;;) {
    path_ = root + L"\\" + std::wstring(hint) + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++) + L"-" + std::to_wstring(::GetTickCount());
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

// Replaces an existing file, and returns true when the whole text was written.
bool WriteBytes(const std::wstring& path, std::string_view bytes) {
  const UniqueFile file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  return ok && written == bytes.size();
}

// A file that cannot be opened and an empty one both give an empty string; FileExists can tell a
// missing file apart.
std::string ReadBytes(const std::wstring& path) {
  const UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  std::string out;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) out.append(buffer, read);
  return out;
}

bool FileExists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Text Gbk(std::u8string_view utf8) {
  return ToCodePage(936, FromCodePage(CP_UTF8, {reinterpret_cast<const char*>(utf8.data()), utf8.size()}));
}

std::string Utf8(std::string_view gbk) { return ToCodePage(CP_UTF8, FromCodePage(936, gbk)); }

// Z: is the drive Wine maps to the Unix root: "/build/out" with L"a.txt" gives Z:\build\out\a.txt.
// Slashes within relative stay as they are.
std::wstring BuildPath(std::wstring_view relative) {
  std::wstring path = FromCodePage(CP_UTF8, QUENLO_BUILD_DIR_UTF8);
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return L"Z:" + path + L"\\" + std::wstring(relative);
}

}  // namespace testsupport
