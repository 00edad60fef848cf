// The rows waiting for submission, first in first out, served by one long-lived
// thread: a list of any length costs one thread, not one per row.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SubmissionQueue {
 public:
  // handleRow runs on the queue's thread, one row at a time, in the order queued.
  explicit SubmissionQueue(std::function<void(int row)> handleRow);
  // Waits for the row in progress, drops the rest and ends the thread.
  ~SubmissionQueue();
  SubmissionQueue(const SubmissionQueue&) = delete;
  SubmissionQueue& operator=(const SubmissionQueue&) = delete;

  // Queues rows 0 to count - 1 behind everything queued before; returns at once. The
  // thread is started on first use. False after Shutdown or when no thread could start.
  bool Append(int count);
  // Drops every queued row and accepts no more; the row in progress goes on.
  void Shutdown();
  // True once no row is in progress and none is queued; waits at most timeout.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);
  [[nodiscard]] std::int64_t QueuedRows() const;
  [[nodiscard]] bool Busy() const;

 private:
  struct Range {
    int next;
    int end;
  };
  void Run();

  std::function<void(int)> handleRow_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Range> ranges_;
  std::int64_t queued_ = 0;
  bool inProgress_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
