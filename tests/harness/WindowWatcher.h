// A thread that hands each new visible popup of a class (a menu, a common dialog) to
// the test, while the test's own window runs it in a modal loop.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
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

}  // namespace testsupport
