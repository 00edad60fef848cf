// The deadline thread: work that finishes in time gives its result (or its exception)
// and has let go of its captures; work stuck past its deadline, or given up, is left
// behind while still stuck, finishes on its own thread afterwards, and the next work
// runs on a new thread beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "http/DeadlineThread.h"

namespace {

using http::DeadlineThread;
using Clock = DeadlineThread::Clock;

// A gate the work waits at until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }
  [[nodiscard]] bool WaitFor(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

Clock::time_point In(std::chrono::milliseconds ms) { return Clock::now() + ms; }

TEST(DeadlineThread, WorkInTimeGivesItsResultAndLetsGoOfItsCaptures) {
  DeadlineThread thread;
  auto held = std::make_shared<int>(7);
  const std::weak_ptr<int> watched = held;
  int result = 0;
  std::thread::id ranOn;
  EXPECT_EQ(thread.Run(
                [&result, &ranOn, captured = std::move(held)] {
                  result = *captured * 6;
                  ranOn = std::this_thread::get_id();
                },
                In(std::chrono::seconds(30))),
            DeadlineThread::Outcome::kDone);
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(watched.expired()) << "the work's captures outlived it";
  EXPECT_NE(ranOn, std::this_thread::get_id());
  // The same thread serves the next work.
  std::thread::id secondOn;
  EXPECT_EQ(thread.Run([&] { secondOn = std::this_thread::get_id(); }, In(std::chrono::seconds(30))),
            DeadlineThread::Outcome::kDone);
  EXPECT_EQ(secondOn, ranOn);
  EXPECT_THROW((void)thread.Run([] { throw std::runtime_error("no"); }, In(std::chrono::seconds(30))),
               std::runtime_error);
}

struct LeaveCase {
  const char* name;
  bool byGiveUp;  // else by the deadline
  DeadlineThread::Outcome outcome;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class DeadlineThreadLeaves : public testing::TestWithParam<LeaveCase> {};

TEST_P(DeadlineThreadLeaves, StuckWorkIsLeftBehindAndEndsOnItsOwnThread) {
  const LeaveCase& c = GetParam();
  DeadlineThread thread;
  auto entered = std::make_shared<Gate>();
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<Gate>();
  auto stuckOn = std::make_shared<std::thread::id>();
  const auto started = Clock::now();
  const DeadlineThread::Outcome outcome = thread.Run(
      [entered, gate, finished, stuckOn] {
        *stuckOn = std::this_thread::get_id();
        entered->Open();
        gate->Wait();
        finished->Open();
      },
      c.byGiveUp ? In(std::chrono::seconds(60)) : In(std::chrono::milliseconds(300)),
      [&] { return c.byGiveUp && Clock::now() - started > std::chrono::milliseconds(300); });
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(300));
  ASSERT_TRUE(entered->WaitFor(std::chrono::seconds(30)));
  // The next work runs on a new thread while the first is still stuck at its gate.
  std::thread::id nextOn;
  EXPECT_EQ(thread.Run([&] { nextOn = std::this_thread::get_id(); }, In(std::chrono::seconds(30))),
            DeadlineThread::Outcome::kDone);
  EXPECT_NE(nextOn, *stuckOn);
  // Let go, the stuck work runs to its end by itself.
  gate->Open();
  EXPECT_TRUE(finished->WaitFor(std::chrono::seconds(30)));
}

INSTANTIATE_TEST_SUITE_P(Ways, DeadlineThreadLeaves,
                         testing::Values(LeaveCase{"PastTheDeadline", false, DeadlineThread::Outcome::kPastDeadline},
                                         LeaveCase{"GivenUp", true, DeadlineThread::Outcome::kGivenUp}),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
