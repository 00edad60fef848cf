// Cell writes of the submission thread waiting for the UI thread, which applies them in
// batches: the list shows every result without a visit to the UI thread per cell.
#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#include "base/Text.h"

struct CellWrite {
  int row;
  int column;
  Text text;
};

class PendingCells {
 public:
  // Any thread; held only for the append, never while waiting for anything else.
  void Add(int row, int column, std::string_view text);
  // Hands out every write so far, oldest first, and forgets them.
  [[nodiscard]] std::vector<CellWrite> Take();

 private:
  std::mutex mutex_;
  std::vector<CellWrite> writes_;
};
