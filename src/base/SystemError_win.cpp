// The system's error texts, through FormatMessage.
#include "base/SystemError_win.h"

#include <windows.h>

#include "base/Encoding.h"

std::string SystemErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer ? std::wstring_view(buffer, n) : std::wstring_view());
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  std::string out = GbkFromUtf16(text);
  if (!out.empty()) out.push_back(' ');
  out.append("(").append(std::to_string(error)).append(")");
  return out;
}
