// The queue's thread and its hand-over of rows.
#include "submit/SubmissionQueue.h"

// Append queues ranges and the one thread takes single rows from the front, both under mutex_,
// which is released while handleRow_ runs. wake_ signals new work or a stop; idle_ signals that
// nothing is queued or in progress.
SubmissionQueue::SubmissionQueue(std::function<void(int row)> handleRow) : handleRow_(std::move(handleRow)) {}

SubmissionQueue::~SubmissionQueue() {
  Shutdown();
  // Shutdown has released mutex_ by now; Run needs it to finish.
  if (thread_.joinable()) thread_.join();
}

bool SubmissionQueue::Append(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (...) {
      return false;
    }
  }
  if (count <= 0) return true;
  ranges_.push_back({0, count});
  queued_ += count;
  wake_.notify_one();
  return true;
}

void SubmissionQueue::Shutdown() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  ranges_.clear();
  queued_ = 0;
  wake_.notify_one();
  // With a row in progress, Run notifies once that row ends.
  if (!inProgress_) idle_.notify_all();
}

bool SubmissionQueue::WaitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return !inProgress_ && queued_ == 0; });
}

std::int64_t SubmissionQueue::QueuedRows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queued_;
}

bool SubmissionQueue::Busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inProgress_ || queued_ > 0;
}

void SubmissionQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !ranges_.empty(); });
    if (ranges_.empty()) return;  // stopping, nothing left
    Range& front = ranges_.front();
    const int row = front.next++;
    // The range {0, 3} yields 0, 1, 2 and goes when next reaches 3. front is not used after the
    // unlock, since Shutdown may clear ranges_ meanwhile.
    if (front.next >= front.end) ranges_.pop_front();
    --queued_;
    // Set before unlocking, so the last row never looks idle while handled.
    inProgress_ = true;
    lock.unlock();
    handleRow_(row);
    lock.lock();
    inProgress_ = false;
    if (queued_ == 0) idle_.notify_all();
  }
}
