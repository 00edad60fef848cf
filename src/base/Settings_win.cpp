// The settings file on disk: read whole, changed in memory, replaced in one step. GBK,
// or UTF-8 when it starts with the byte order mark (a file Notepad saved as UTF-8).
#include <windows.h>

#include <algorithm>

#include "base/Encoding.h"
#include "base/FileObjectName_win.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "base/ReplacingWrite_win.h"
#include "base/Settings.h"
#include "base/WinHandles_win.h"

namespace {

std::wstring SettingsPath(const std::wstring& folder) { return folder + L"\\mip_push.ini"; }

// A UTF-8 file's values to and from the program's Text.
ini::Utf8Codec FileCodec() { return {&GbkFromUtf8OrPercent, &Utf8FromGbk}; }

// How long a read or a save waits for another of our programs to finish with the file.
constexpr DWORD kTurnWaitMs = 10000;

// The settings file's turn between our programs (two windows, a window and the console
// program): one reads or saves it at a time, so no save is made from a file that another
// save is replacing. Held for the object's life; a program that dies gives it up. When
// the turn cannot be had the work goes on without it: the replace is still whole.
class SettingsTurn {
 public:
  explicit SettingsTurn(const std::wstring& path) {
    mutex_.reset(::CreateMutexW(nullptr, FALSE, (L"Local\\quenlo-settings-" + FileObjectName(path)).c_str()));
    if (!mutex_) return;
    const DWORD waited = ::WaitForSingleObject(mutex_.get(), kTurnWaitMs);
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~SettingsTurn() {
    if (owned_) ::ReleaseMutex(mutex_.get());
  }
  SettingsTurn(const SettingsTurn&) = delete;
  SettingsTurn& operator=(const SettingsTurn&) = delete;

 private:
  UniqueHandleW32 mutex_;
  bool owned_ = false;
};

enum class FileRead { kRead, kMissing, kFailed };

// The whole file. Shared with every reader and writer, and with a program that replaces
// or deletes it meanwhile. Anything but a file that is not there is a failure: a file
// that could not be read whole must never be taken for an empty one.
FileRead ReadFileBytes(const std::wstring& path, Text& bytes) {
  bytes.clear();
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::kMissing : FileRead::kFailed;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > bytes.max_size()) {
    return FileRead::kFailed;
  }
  try {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
  } catch (...) {
    bytes = Text();
    return FileRead::kFailed;
  }
  std::size_t got = 0;
  while (got < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 64u << 20));
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + got, want, &read, nullptr) || read == 0) {
      bytes = Text();
      return FileRead::kFailed;
    }
    got += read;
  }
  return FileRead::kRead;
}

}  // namespace

Text ReadSettingIn(const std::wstring& folder, std::string_view key) {
  const std::wstring path = SettingsPath(folder);
  Text bytes;
  {
    const SettingsTurn turn(path);
    if (ReadFileBytes(path, bytes) != FileRead::kRead) return {};
  }
  return ini::ReadFileValue(bytes, kSettingsSection, key, FileCodec());
}

void WriteSettingIn(const std::wstring& folder, std::string_view key, std::string_view value) {
  const std::wstring path = SettingsPath(folder);
  const SettingsTurn turn(path);
  Text old;
  // A file that is there but could not be read is left as it was: rewritten from
  // nothing, it would keep only this one key.
  if (ReadFileBytes(path, old) == FileRead::kFailed) return;
  Text updated;
  try {
    updated = ini::WriteFileValue(old, kSettingsSection, key, value, FileCodec());
  } catch (...) {
    return;
  }
  old = Text();
  // Written whole beside the file, put on the disk, and moved over it: a crash or a
  // power cut leaves the old file or the new one, never a part of either.
  (void)WriteFileReplacing(path, updated);
}

Text ReadSetting(std::string_view key) { return ReadSettingIn(RunDirectory(), key); }

void WriteSetting(std::string_view key, std::string_view value) { WriteSettingIn(RunDirectory(), key, value); }
