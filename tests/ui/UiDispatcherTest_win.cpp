// The UI thread's dispatcher: posts from another thread run on the UI thread in order,
// one that throws is dropped without harm, and once it is stopped posts fail at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "ui/UiFixture.h"
#include "ui/UiThread_win.h"

namespace {

TEST(UiDispatcher, PostsRunOnTheUiThreadAndAThrowingOneIsDropped) {
  ASSERT_TRUE(StartUiDispatcher());
  const DWORD uiThread = ::GetCurrentThreadId();
  std::vector<int> ran;
  std::vector<DWORD> threads;
  bool posted[3] = {false, false, false};
  auto worker = [&] {
    posted[0] = PostToUiThread([&] {
      ran.push_back(1);
      threads.push_back(::GetCurrentThreadId());
    });
    posted[1] = PostToUiThread([] { throw 2; });
    posted[2] = PostToUiThread([&] {
      ran.push_back(3);
      threads.push_back(::GetCurrentThreadId());
    });
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  ASSERT_TRUE(uitest::PumpUntilDone(thread.get()));
  uitest::Pump();
  StopUiDispatcher();
  EXPECT_TRUE(posted[0] && posted[1] && posted[2]);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  for (const DWORD id : threads) EXPECT_EQ(id, uiThread);

  bool late = true;
  auto after = [&] { late = PostToUiThread([] {}); };
  auto second = uitest::StartThread(&after);
  ASSERT_TRUE(second);
  // No message is handled here: a post that waited for this thread would never return.
  ASSERT_EQ(::WaitForSingleObject(second.get(), 20000), WAIT_OBJECT_0);
  EXPECT_FALSE(late);
}

}  // namespace
