// The clipboard in tests: its Unicode text read back, a marker put on it, and the one
// lock every test that uses it holds, since all programs on the display share it.
#pragma once

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "base/WinHandles_win.h"

namespace testsupport {

// Held for a test's length by every test that writes or reads the clipboard, across the
// processes of the test run (a named mutex of the one Wine server).
class ClipboardLock {
 public:
  ClipboardLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\quenlo-tests-clipboard")) {
    if (mutex_) {
      const DWORD r = ::WaitForSingleObject(mutex_.get(), 240000);
      held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
  }
  ~ClipboardLock() {
    if (held_) ::ReleaseMutex(mutex_.get());
  }
  ClipboardLock(const ClipboardLock&) = delete;
  ClipboardLock& operator=(const ClipboardLock&) = delete;
  [[nodiscard]] bool held() const { return held_; }

 private:
  UniqueHandleW32 mutex_;
  bool held_ = false;
};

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
