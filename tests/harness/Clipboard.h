// The clipboard in tests: its Unicode text read back and a marker put on it; every test
// that uses it holds ClipboardLock (harness/NamedLock.h), since all programs on the
// display share it.
#pragma once

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "harness/NamedLock.h"

namespace testsupport {

// The clipboard's Unicode text; "(no text)" when it holds none.
inline std::wstring ClipboardText() {
  std::wstring text = L"(no text)";
  if (!::OpenClipboard(nullptr)) return L"(clipboard busy)";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// Puts a marker on the clipboard, so that a test sees whether anything replaced it.
inline void PutClipboardMarker(const wchar_t* marker = L"(marker)") {
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  const std::size_t bytes = (std::wcslen(marker) + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(::GlobalLock(memory), marker, bytes);
    ::GlobalUnlock(memory);
    if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
  }
  ::CloseClipboard();
}

}  // namespace testsupport
