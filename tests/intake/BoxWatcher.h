// Answers this process's message boxes on a thread of its own and records caption,
// text and whether the error icon shows. Wine puts a box's icon in a static control with
// another id than Windows does, so both are looked at.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace intaketest {

struct SeenBox {
  std::wstring caption;
  std::wstring text;
  bool hasErrorIcon = false;
};

class BoxWatcher {
 public:
  BoxWatcher();
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;
  [[nodiscard]] std::vector<SeenBox> Seen() const;

 private:
  void Run();
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<SeenBox> seen_;
  std::thread thread_;
};

}  // namespace intaketest
