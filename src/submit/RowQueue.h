// The state of one batch shared by its workers: which of its rows (0 to count - 1, in
// the order they start) are not started yet; whether it was stopped or hit the quota;
// and the counts of finished rows. Thread-safe; plain C++, so the batch's rules are
// tested without threads or network.
#pragma once

#include <mutex>
#include <optional>

#include "submit/BatchReport.h"

class RowQueue {
 public:
  // A new batch of this many rows; the counts start from zero.
  void Begin(int rows);
  // The next row to start, or none: all started, stopped, or the quota came.
  [[nodiscard]] std::optional<int> Take();
  // What an early end dropped: the rows first to first + count - 1, which never started
  // and are already counted as finished (kNotSent for a stop, kQuotaUsedUp for the
  // quota), and whether that ended the batch (no row was in flight).
  struct Dropped {
    int first = 0;
    int count = 0;
    bool last = false;
  };
  // Ends the batch early: no row starts after this. The first of the two to come
  // decides how the batch ended; a later call drops nothing.
  [[nodiscard]] Dropped Stop();
  [[nodiscard]] Dropped EndForQuota();
  // The endpoint refused the site or the token with this answer (GBK): the rows not
  // started are kNotSent, and the summary keeps the first such answer, whatever ended
  // the batch first.
  [[nodiscard]] Dropped EndForRefusal(std::string_view answer);
  // True once the quota answer came: a row in flight sends nothing more.
  [[nodiscard]] bool QuotaReached() const;
  // True once the endpoint refused the site or the token: a row in flight sends nothing more.
  [[nodiscard]] bool Refused() const;
  // A started row ended, with the quota left its accepted answer told (if it did: the
  // fewest told is the batch's, the latest answer's though rows end in any order); true
  // when it was the batch's last (then Summary is final).
  bool Finish(RowOutcome outcome, std::optional<long long> remain = std::nullopt);
  // True when the batch has no rows left to start or finish (also before any Begin).
  [[nodiscard]] bool Ended() const;
  [[nodiscard]] BatchProgress Progress() const;
  [[nodiscard]] BatchSummary Summary() const;

 private:
  Dropped EndEarly(BatchEnd end, RowOutcome outcome);

  mutable std::mutex mutex_;
  int rows_ = 0;
  int next_ = 0;  // the next row to start
  int inFlight_ = 0;
  bool quota_ = false;
  bool refused_ = false;
  BatchSummary summary_;
  int done_ = 0;
};
