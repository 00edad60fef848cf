// The work thread: it waits for work, runs it, says so, and ends when told or when its
// caller has left it behind.
#include "http/DeadlineThread.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace http {

struct DeadlineThread::Shared {
  std::mutex mutex;
  std::condition_variable wake;      // work has come, or the thread is to end
  std::condition_variable finished;  // the work has finished
  std::function<void()> work;
  bool hasWork = false;
  bool done = false;
  bool quit = false;
  bool leftBehind = false;
  std::exception_ptr error;
};

namespace {

// The longest single wait: the clocks' arithmetic stays far from overflow, and a caller
// with nothing to ask still looks at the time now and then.
constexpr auto kLongestWait = std::chrono::seconds(1);
constexpr auto kGiveUpEvery = std::chrono::milliseconds(50);

}  // namespace

void DeadlineThread::Serve(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    s.wake.wait(lock, [&] { return s.hasWork || s.quit; });
    if (!s.hasWork) return;
    std::function<void()> work = std::move(s.work);
    s.work = nullptr;
    s.hasWork = false;
    lock.unlock();
    std::exception_ptr error;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    work = nullptr;  // what it holds goes here, on this thread, before it counts as done
    lock.lock();
    s.error = error;
    s.done = true;
    s.finished.notify_all();
    if (s.leftBehind) return;
  }
}

DeadlineThread::~DeadlineThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->quit = true;
  }
  shared_->wake.notify_all();
  thread_.join();
}

DeadlineThread::Outcome DeadlineThread::Run(std::function<void()> work, Clock::time_point deadline,
                                            const std::function<bool()>& giveUp) {
  if (!thread_.joinable()) {
    auto shared = std::make_shared<Shared>();
    thread_ = std::thread([shared] { Serve(shared); });
    shared_ = std::move(shared);
  }
  Shared& s = *shared_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.work = std::move(work);
    s.hasWork = true;
    s.done = false;
    s.error = nullptr;
  }
  s.wake.notify_one();
  std::unique_lock<std::mutex> lock(s.mutex);
  Outcome outcome = Outcome::kDone;
  while (!s.done) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      outcome = Outcome::kPastDeadline;
      break;
    }
    if (giveUp) {
      lock.unlock();
      const bool stop = giveUp();
      lock.lock();
      if (s.done) break;
      if (stop) {
        outcome = Outcome::kGivenUp;
        break;
      }
    }
    const Clock::time_point until = std::min(deadline, now + (giveUp ? Clock::duration(kGiveUpEvery)
                                                                     : Clock::duration(kLongestWait)));
    s.finished.wait_until(lock, until, [&] { return s.done; });
  }
  if (outcome != Outcome::kDone) {
    // The thread serves this work to its end and then ends; it holds its own share.
    s.leftBehind = true;
    lock.unlock();
    thread_.detach();
    shared_.reset();
    return outcome;
  }
  std::exception_ptr error = std::move(s.error);
  s.error = nullptr;
  lock.unlock();
  if (error) std::rethrow_exception(error);
  return Outcome::kDone;
}

}  // namespace http
