// Small helpers for the popups a test's own window opens inside a modal loop (menus,
// common dialogs): a thread that hands each new visible one to the test, and the
// clipboard's Unicode text read back.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness/ProgramRun.h"

namespace testsupport {

// Watches this process's visible top-level windows of a class; each new one is handed
// to act, on the watcher's thread, once.
class WindowWatcher {
 public:
  WindowWatcher(std::wstring className, std::function<void(HWND)> act)
      : className_(std::move(className)), act_(std::move(act)), thread_([this] { Run(); }) {}
  ~WindowWatcher() {
    stop_ = true;
    thread_.join();
  }
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;
  [[nodiscard]] int handled() const { return handled_; }

 private:
  void Run() {
    std::vector<HWND> seen;
    while (!stop_) {
      for (HWND w : TopLevelWindowsOf(::GetCurrentProcessId())) {
        if (!::IsWindowVisible(w) || ClassNameOf(w) != className_) continue;
        if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
        seen.push_back(w);
        act_(w);
        ++handled_;
      }
      ::Sleep(20);
    }
  }

  std::wstring className_;
  std::function<void(HWND)> act_;
  std::atomic<bool> stop_{false};
  std::atomic<int> handled_{0};
  std::thread thread_;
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
