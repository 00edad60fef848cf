// A lock across the processes of the test run: a named mutex of the one Wine server,
// for what all programs on the display share (the clipboard, the mouse pointer).
#pragma once

#include <windows.h>

#include "base/WinHandles_win.h"

namespace testsupport {

class NamedLock {
 public:
  // Waits up to four minutes; a holder that died without letting go counts as gone.
  explicit NamedLock(const wchar_t* name) : mutex_(::CreateMutexW(nullptr, FALSE, name)) {
    if (mutex_) {
      const DWORD r = ::WaitForSingleObject(mutex_.get(), 240000);
      held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
  }
  ~NamedLock() {
    if (held_) ::ReleaseMutex(mutex_.get());
  }
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  [[nodiscard]] bool held() const { return held_; }

 private:
  UniqueHandleW32 mutex_;
  bool held_ = false;
};

// Held for a test's length by every test that writes or reads the clipboard.
class ClipboardLock : public NamedLock {
 public:
  ClipboardLock() : NamedLock(L"Local\\quenlo-tests-clipboard") {}
};

// Held by every test while it moves the mouse pointer or needs it to stay where it put
// it: an OLE drag follows the real pointer, and a window under it is hot.
class PointerLock : public NamedLock {
 public:
  PointerLock() : NamedLock(L"Local\\quenlo-tests-pointer") {}
};

}  // namespace testsupport
