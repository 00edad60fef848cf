// Blocking work on a thread of its own, so that its caller can leave when the work's
// deadline passes even while the work waits inside a platform call it cannot end: a
// WinHTTP or WinINet call waits for as long as a server trickles bytes (each byte starts
// its time-out again), and under Wine closing the handle from another thread does not
// end that wait. Work left behind runs on to its end on its thread, which then ends by
// itself; so the work owns everything it uses (what it shares with the caller goes in a
// shared_ptr it holds), and the next work gets a new thread. Plain C++.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace http {

class DeadlineThread {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Outcome {
    kDone,          // the work finished in time
    kPastDeadline,  // the deadline passed first: the work was left behind
    kGivenUp,       // the caller's giveUp said so first: the work was left behind
  };

  DeadlineThread() = default;
  // Ends a thread at rest and waits for it; one left behind ends by itself.
  ~DeadlineThread();
  DeadlineThread(const DeadlineThread&) = delete;
  DeadlineThread& operator=(const DeadlineThread&) = delete;

  // Runs work on the thread and waits until it has finished, the deadline has passed,
  // or giveUp (asked every 50 ms, on the calling thread) says to stop waiting. An
  // exception of the work comes out here when it finished in time. The thread is made
  // on first use (and after work was left behind); a failure to make it throws. The
  // work's captures are destroyed on the thread before it counts as finished. One
  // caller at a time.
  [[nodiscard]] Outcome Run(std::function<void()> work, Clock::time_point deadline,
                            const std::function<bool()>& giveUp = {});

 private:
  struct Shared;
  static void Serve(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace http
