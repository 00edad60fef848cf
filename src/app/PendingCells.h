// The cells a batch's workers have finished, waiting for the UI thread, which puts them
// in the list a tick at a time: the list shows every result without a visit to the UI
// thread per cell. Each write names its batch and the row's place in that batch.
#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "submit/BatchEngine.h"

struct CellWrite {
  BatchId batch;
  int row;  // the row's place in its batch's job
  int column;
  Text text;
};

class PendingCells {
 public:
  // Any thread; held only for the append, never while waiting for anything else.
  void Add(BatchId batch, int row, int column, std::string_view text);
  // Hands out every write so far, oldest first, and forgets them.
  [[nodiscard]] std::vector<CellWrite> Take();

 private:
  std::mutex mutex_;
  std::vector<CellWrite> writes_;
};
