// The queue: one thread for every row, first in first out across presses, the press
// returning at once, and a shutdown that lets the row in progress finish.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "submit/SubmissionQueue.h"

namespace {

using namespace std::chrono_literals;

// Records what the handler saw; a row can be held until the test lets it go.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> rows;
  std::set<std::thread::id> threads;
  int holdRow = -1;
  bool held = false;  // the held row has started
  bool released = false;

  void Handle(int row) {
    std::unique_lock<std::mutex> lock(mutex);
    if (row == holdRow && !released) {
      held = true;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    }
    rows.push_back(row);
    threads.insert(std::this_thread::get_id());
    changed.notify_all();
  }
  void WaitHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [this] { return held; }));
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::vector<int> Rows() {
    std::lock_guard<std::mutex> lock(mutex);
    return rows;
  }
};

TEST(SubmissionQueue, RowsOfTwoPressesRunInPressOrderOnOneThread) {
  Recorder recorder;
  recorder.holdRow = 1;
  SubmissionQueue queue([&](int row) { recorder.Handle(row); });
  ASSERT_TRUE(queue.Append(3));
  recorder.WaitHeld();
  // A second press while row 1 is in progress queues every row again, behind the first.
  ASSERT_TRUE(queue.Append(2));
  EXPECT_EQ(queue.QueuedRows(), 3);
  recorder.Release();
  ASSERT_TRUE(queue.WaitUntilIdle(10s));
  EXPECT_EQ(recorder.Rows(), (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(recorder.threads.size(), 1u);
  EXPECT_NE(*recorder.threads.begin(), std::this_thread::get_id());
}

TEST(SubmissionQueue, APressOfManyRowsReturnsAtOnceAndKeepsOneThread) {
  std::atomic<int> handled{0};
  std::mutex idsMutex;
  std::set<std::thread::id> ids;
  SubmissionQueue queue([&](int) {
    std::lock_guard<std::mutex> lock(idsMutex);
    ids.insert(std::this_thread::get_id());
    ++handled;
  });
  ASSERT_TRUE(queue.Append(1000000));
  ASSERT_TRUE(queue.WaitUntilIdle(60s));
  EXPECT_EQ(handled.load(), 1000000);
  EXPECT_EQ(ids.size(), 1u);
}

TEST(SubmissionQueue, ShutdownDropsQueuedRowsButTheRowInProgressFinishes) {
  Recorder recorder;
  recorder.holdRow = 2;
  SubmissionQueue queue([&](int row) { recorder.Handle(row); });
  ASSERT_TRUE(queue.Append(10));
  recorder.WaitHeld();
  queue.Shutdown();
  EXPECT_EQ(queue.QueuedRows(), 0);
  EXPECT_TRUE(queue.Busy());
  EXPECT_FALSE(queue.WaitUntilIdle(50ms));  // row 2 still runs
  recorder.Release();
  ASSERT_TRUE(queue.WaitUntilIdle(10s));
  EXPECT_EQ(recorder.Rows(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(queue.Append(5));  // nothing is queued after the shutdown
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(recorder.Rows().size(), 3u);
}

TEST(SubmissionQueue, EmptyPressQueuesNothing) {
  std::atomic<int> handled{0};
  SubmissionQueue queue([&](int) { ++handled; });
  ASSERT_TRUE(queue.Append(0));
  EXPECT_TRUE(queue.WaitUntilIdle(0ms));
  EXPECT_EQ(handled.load(), 0);
}

}  // namespace
