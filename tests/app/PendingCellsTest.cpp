// The hand-over of cell writes: oldest first, each write handed out once, also while the
// workers keep adding.
#include <gtest/gtest.h>

#include <thread>

#include "app/PendingCells.h"

namespace {

TEST(PendingCells, HandsOutWritesOnceInOrder) {
  PendingCells pending;
  pending.Add(1, 0, 1, "a");
  pending.Add(1, 0, 2, "b");
  pending.Add(2, 5, 2, "c");
  const auto taken = pending.Take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].text, "a");
  EXPECT_EQ(taken[2].row, 5);
  EXPECT_EQ(taken[2].batch, 2u);
  EXPECT_TRUE(pending.Take().empty());
}

TEST(PendingCells, NothingIsLostWhileAnotherThreadAdds) {
  PendingCells pending;
  constexpr int kWrites = 100000;
  std::thread writer([&] {
    for (int i = 0; i < kWrites; ++i) pending.Add(1, i, 2, "x");
  });
  std::vector<CellWrite> all;
  while (static_cast<int>(all.size()) < kWrites) {
    for (auto& w : pending.Take()) all.push_back(std::move(w));
  }
  writer.join();
  ASSERT_EQ(static_cast<int>(all.size()), kWrites);
  for (int i = 0; i < kWrites; ++i) ASSERT_EQ(all[i].row, i);
}

}  // namespace
