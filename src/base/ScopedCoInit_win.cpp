// COM / OLE initialisation paired with its release on the same thread.
#include <objbase.h>
#include <ole2.h>

#include "base/WinHandles_win.h"

ScopedCoInit::ScopedCoInit(bool ole) : ole_(ole) {
  const HRESULT hr = ole ? ::OleInitialize(nullptr) : ::CoInitialize(nullptr);
  ok_ = SUCCEEDED(hr);  // S_FALSE (already initialised) still needs its matching release
}

ScopedCoInit::~ScopedCoInit() {
  if (!ok_) return;
  if (ole_) {
    ::OleUninitialize();
  } else {
    ::CoUninitialize();
  }
}
