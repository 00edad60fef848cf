// Small helpers the tests share: private temporary folders, whole-file reads and
// writes with wide paths, and UTF-8 <-> GBK for writing expectations readably.
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes. The name may carry characters outside GBK.
class TempDir {
 public:
  explicit TempDir(std::wstring_view hint = L"quenlo");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::wstring& path() const { return path_; }
  [[nodiscard]] std::wstring File(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

 private:
  std::wstring path_;
};

bool WriteBytes(const std::wstring& path, std::string_view bytes);
[[nodiscard]] std::string ReadBytes(const std::wstring& path);
[[nodiscard]] bool FileExists(const std::wstring& path);

// UTF-8 (as the test sources are written) to GBK Text, and back.
[[nodiscard]] Text Gbk(std::u8string_view utf8);
[[nodiscard]] std::string Utf8(std::string_view gbk);

// The Windows path of a file in the build folder (where quenlo.exe is).
[[nodiscard]] std::wstring BuildPath(std::wstring_view relative);

}  // namespace testsupport
