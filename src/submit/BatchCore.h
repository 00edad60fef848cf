// The state of one batch shared by its workers: the rows not yet started, in list
// order; whether it was stopped or hit the quota; and the counts of finished rows.
// Thread-safe; plain C++, so the batch's rules are tested without threads or network.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "submit/BatchTypes.h"

class BatchCore {
 public:
  // A new batch over these rows, in this order; the counts start from zero.
  void Begin(std::vector<int> rows);
  // The next row to start, or none: all started, stopped, or the quota came.
  [[nodiscard]] std::optional<int> Take();
  // What an early end dropped: the rows that never started, each already counted as
  // finished (kNotSent for a stop, kQuotaUsedUp for the quota), and whether that ended
  // the batch (no row was in flight).
  struct Dropped {
    std::vector<int> rows;
    bool last = false;
  };
  // Ends the batch early: no row starts after this. The first of the two to come
  // decides how the batch ended; a later call drops nothing.
  [[nodiscard]] Dropped Stop();
  [[nodiscard]] Dropped EndForQuota();
  // True once the quota answer came: a row in flight sends nothing more.
  [[nodiscard]] bool QuotaReached() const;
  // A started row ended; true when it was the batch's last (then Summary is final).
  bool Finish(RowOutcome outcome);
  // True when the batch has no rows left to start or finish (also before any Begin).
  [[nodiscard]] bool Ended() const;
  [[nodiscard]] BatchProgress Progress() const;
  [[nodiscard]] BatchSummary Summary() const;

 private:
  Dropped EndEarly(BatchEnd end, RowOutcome outcome);

  mutable std::mutex mutex_;
  std::vector<int> rows_;
  std::size_t next_ = 0;  // rows_[next_] is the next to start
  int inFlight_ = 0;
  bool quota_ = false;
  BatchSummary summary_;
  int done_ = 0;
};
