// Answers the message boxes this process shows, on a thread of its own, and keeps
// what each one said, so tests can run code that shows them and check the texts.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct SeenMessageBox {
  std::wstring caption;
  std::wstring text;
  bool hasErrorIcon = false;
};

class MessageBoxWatcher {
 public:
  // Watches the boxes of the given process (0: this one).
  explicit MessageBoxWatcher(DWORD processId = 0);
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  [[nodiscard]] std::vector<SeenMessageBox> Seen() const;
  // Waits until at least count boxes have been answered; false on time-out.
  bool WaitFor(std::size_t count, DWORD timeoutMs = 20000) const;

 private:
  void Run();
  DWORD processId_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<SeenMessageBox> seen_;
  std::thread thread_;
};

}  // namespace testsupport
