// The settings file on disk: read whole, changed in memory, replaced in one step.
#include <windows.h>

#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Settings.h"
#include "base/WinHandles_win.h"

namespace {

std::wstring SettingsPath(const std::wstring& folder) { return folder + L"\\mip_push.ini"; }

Text ReadFileBytes(const std::wstring& path) {
  const FileHandle file = OpenFile(path, 1, 1);
  if (!file) return {};
  ByteBlock bytes = ReadWholeBytes(file);
  CloseFile(file);
  return Text(bytes.begin(), bytes.end());
}

}  // namespace

Text ReadSettingIn(const std::wstring& folder, std::string_view key) {
  return ini::ReadValue(ReadFileBytes(SettingsPath(folder)), kSettingsSection, key);
}

void WriteSettingIn(const std::wstring& folder, std::string_view key, std::string_view value) {
  const std::wstring path = SettingsPath(folder);
  const Text updated = ini::WriteValue(ReadFileBytes(path), kSettingsSection, key, value);
  // Written beside the file and moved over it, so a crash never leaves half a file.
  const std::wstring temp = path + L".tmp";
  {
    UniqueFile out(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    if (!out) return;
    DWORD written = 0;
    if (!::WriteFile(out.get(), updated.data(), static_cast<DWORD>(updated.size()), &written, nullptr) ||
        written != updated.size()) {
      out.reset();
      ::DeleteFileW(temp.c_str());
      return;
    }
  }
  if (!::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(temp.c_str());
  }
}

Text ReadSetting(std::string_view key) { return ReadSettingIn(RunDirectory(), key); }

void WriteSetting(std::string_view key, std::string_view value) { WriteSettingIn(RunDirectory(), key, value); }
