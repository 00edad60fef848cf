// Owner aliases for the Win32 handles the application core holds.
#pragma once

#include <windows.h>

#include "base/UniqueHandle.h"

namespace detail {
inline void CloseKernelHandle(HANDLE h) { ::CloseHandle(h); }
inline void DeleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyWindowHandle(HWND h) { ::DestroyWindow(h); }
inline void FreeModuleHandle(HMODULE h) { ::FreeLibrary(h); }
}  // namespace detail

using UniqueHandleW32 = UniqueHandle<HANDLE, detail::CloseKernelHandle>;
using UniqueFile = UniqueHandle<HANDLE, detail::CloseKernelHandle, -1>;
using UniqueGdiObj = UniqueHandle<HGDIOBJ, detail::DeleteGdiObject>;
using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;
using UniqueModule = UniqueHandle<HMODULE, detail::FreeModuleHandle>;

// Initialises COM (or OLE) on this thread for the object's lifetime.
class ScopedCoInit {
 public:
  explicit ScopedCoInit(bool ole = false);
  ~ScopedCoInit();
  ScopedCoInit(const ScopedCoInit&) = delete;
  ScopedCoInit& operator=(const ScopedCoInit&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  bool ole_;
  bool ok_;
};
