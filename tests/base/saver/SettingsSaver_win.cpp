// A second program that saves the settings file, for the tests of two programs saving
// at once: settings_saver FOLDER PREFIX COUNT EVENT waits for the named event, then
// stores PREFIX-0 ... PREFIX-(COUNT-1) under apiurl in FOLDER's mip_push.ini, one save
// after the other, as a window does at each press of its start button.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "base/Settings.h"
#include "base/WinHandles_win.h"

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc != 5) return 2;
  const std::wstring folder = argv[1];
  const std::string prefix(argv[2], argv[2] + std::wcslen(argv[2]));  // ASCII
  const int count = std::stoi(argv[3]);
  const UniqueHandleW32 start(::OpenEventW(SYNCHRONIZE, FALSE, argv[4]));
  if (!start || ::WaitForSingleObject(start.get(), 60000) != WAIT_OBJECT_0) return 3;
  for (int i = 0; i < count; ++i) WriteSettingIn(folder, kKeyApiUrl, prefix + "-" + std::to_string(i));
  return 0;
}
