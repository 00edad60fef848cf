// The batch's queue of rows, its early ends and its counts.
#include "submit/RowQueue.h"

void RowQueue::Begin(int rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  rows_ = rows > 0 ? rows : 0;
  next_ = 0;
  inFlight_ = 0;
  quota_ = false;
  refused_ = false;
  summary_ = BatchSummary{};
  summary_.total = rows_;
  done_ = 0;
}

std::optional<int> RowQueue::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (next_ >= rows_) return std::nullopt;
  ++inFlight_;
  return next_++;
}

RowQueue::Dropped RowQueue::EndEarly(BatchEnd end, RowOutcome outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  Dropped dropped;
  if (inFlight_ == 0 && next_ >= rows_) return dropped;  // no batch runs
  if (end == BatchEnd::kQuota) quota_ = true;
  // The first early end decides how the batch ended; the rows it drops count at once.
  if (summary_.end == BatchEnd::kCompleted) summary_.end = end;
  if (next_ >= rows_) return dropped;
  dropped.first = next_;
  dropped.count = rows_ - next_;
  next_ = rows_;
  for (int i = 0; i < dropped.count; ++i) CountOutcome(summary_, outcome);
  done_ += dropped.count;
  dropped.last = inFlight_ == 0;
  return dropped;
}

RowQueue::Dropped RowQueue::Stop() { return EndEarly(BatchEnd::kStopped, RowOutcome::kNotSent); }

RowQueue::Dropped RowQueue::EndForQuota() { return EndEarly(BatchEnd::kQuota, RowOutcome::kQuotaUsedUp); }

RowQueue::Dropped RowQueue::EndForRefusal(std::string_view answer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inFlight_ == 0 && next_ >= rows_) return {};  // no batch runs
    refused_ = true;
    if (!summary_.refusal) summary_.refusal = Text(answer);
  }
  return EndEarly(BatchEnd::kRefused, RowOutcome::kNotSent);
}

bool RowQueue::Refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

bool RowQueue::QuotaReached() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return quota_;
}

bool RowQueue::Finish(RowOutcome outcome, std::optional<long long> remain) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (inFlight_ <= 0) return false;
  --inFlight_;
  CountOutcome(summary_, outcome);
  // The quota only goes down in a day, so the fewest told is the latest answer's, in
  // whatever order the rows in flight end.
  if (remain && (!summary_.remain || *remain < *summary_.remain)) summary_.remain = remain;
  ++done_;
  return inFlight_ == 0 && next_ >= rows_;
}

bool RowQueue::Ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_ == 0 && next_ >= rows_;
}

BatchProgress RowQueue::Progress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {done_, summary_.total};
}

BatchSummary RowQueue::Summary() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return summary_;
}
