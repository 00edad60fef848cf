// The hand-over list of cell writes.
#include "app/PendingCells.h"

void PendingCells::Add(BatchId batch, int row, int column, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  writes_.push_back({batch, row, column, Text(text)});
}

std::vector<CellWrite> PendingCells::Take() {
  std::vector<CellWrite> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  // The swap empties the list under the lock, so each write is handed over once, in the order
  // added.
  taken.swap(writes_);
  return taken;
}
