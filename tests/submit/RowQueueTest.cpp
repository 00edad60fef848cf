// The batch's queue as a table of scripts: rows start in order, a stop or the
// quota drops the rows not started (counted at once) while rows in flight finish, the
// last row to end ends the batch exactly once, and the counts add up to the rows given.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "submit/RowQueue.h"

namespace {

enum class Op { kTake, kFinish, kStop, kQuota, kRefuse };

struct Step {
  Op op;
  // kTake: the row expected (-1: none). kFinish: the outcome given.
  int row = -1;
  RowOutcome outcome = RowOutcome::kPushed;
  // kFinish, kStop, kQuota: whether the step ended the batch.
  bool last = false;
  // kStop, kQuota: the rows dropped.
  std::vector<int> dropped = {};
};

Step Take(int row) { return {Op::kTake, row}; }
Step Finish(RowOutcome outcome, bool last = false) { return {Op::kFinish, -1, outcome, last}; }
Step Stop(std::vector<int> dropped, bool last = false) {
  return {Op::kStop, -1, RowOutcome::kNotSent, last, std::move(dropped)};
}
Step Quota(std::vector<int> dropped, bool last = false) {
  return {Op::kQuota, -1, RowOutcome::kQuotaUsedUp, last, std::move(dropped)};
}
// The endpoint refused the site or the token (the answer is "refused N", N the step).
Step Refuse(std::vector<int> dropped, bool last = false) {
  return {Op::kRefuse, -1, RowOutcome::kNotSent, last, std::move(dropped)};
}

struct Script {
  const char* name;
  int rows;
  std::vector<Step> steps;
  BatchSummary summary;  // at the end
  bool quotaReached;
  std::optional<Text> refusal = std::nullopt;  // the answer the summary keeps
  friend void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }
};

BatchSummary Counts(int pushed, int repeated, int invalid, int failed, int notSent, BatchEnd end) {
  BatchSummary s;
  s.pushed = pushed;
  s.repeated = repeated;
  s.invalid = invalid;
  s.failed = failed;
  s.notSent = notSent;
  s.total = pushed + repeated + invalid + failed + notSent;
  s.end = end;
  return s;
}

class RowQueueScript : public testing::TestWithParam<Script> {};

TEST_P(RowQueueScript, FollowsTheScript) {
  const Script& script = GetParam();
  RowQueue core;
  core.Begin(script.rows);
  int ends = 0;
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    const Step& step = script.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (step.op) {
      case Op::kTake: {
        const std::optional<int> row = core.Take();
        EXPECT_EQ(row.value_or(-1), step.row);
        break;
      }
      case Op::kFinish: {
        const bool last = core.Finish(step.outcome);
        EXPECT_EQ(last, step.last);
        ends += last ? 1 : 0;
        break;
      }
      case Op::kStop:
      case Op::kQuota:
      case Op::kRefuse: {
        const RowQueue::Dropped dropped = step.op == Op::kStop    ? core.Stop()
                                           : step.op == Op::kQuota ? core.EndForQuota()
                                                                   : core.EndForRefusal("refused " + std::to_string(i));
        std::vector<int> rows;
        for (int r = dropped.first; r < dropped.first + dropped.count; ++r) rows.push_back(r);
        EXPECT_EQ(rows, step.dropped);
        EXPECT_EQ(dropped.last, step.last);
        ends += dropped.last ? 1 : 0;
        break;
      }
    }
  }
  EXPECT_EQ(ends, 1) << "a batch ends exactly once";
  EXPECT_TRUE(core.Ended());
  const BatchSummary s = core.Summary();
  EXPECT_EQ(s.pushed, script.summary.pushed);
  EXPECT_EQ(s.repeated, script.summary.repeated);
  EXPECT_EQ(s.invalid, script.summary.invalid);
  EXPECT_EQ(s.failed, script.summary.failed);
  EXPECT_EQ(s.notSent, script.summary.notSent);
  EXPECT_EQ(s.total, script.rows);
  EXPECT_EQ(s.pushed + s.repeated + s.invalid + s.failed + s.notSent, s.total);
  EXPECT_EQ(s.end, script.summary.end);
  EXPECT_EQ(core.Progress().done, core.Progress().total);
  EXPECT_EQ(core.QuotaReached(), script.quotaReached);
  EXPECT_EQ(core.Refused(), script.refusal.has_value());
  EXPECT_EQ(s.refusal, script.refusal);
}

using O = RowOutcome;

INSTANTIATE_TEST_SUITE_P(
    Scripts, RowQueueScript,
    testing::Values(
        Script{"RowsStartInOrder",
               3,
               {Take(0), Take(1), Finish(O::kPushed), Take(2), Take(-1), Finish(O::kInvalid),
                Finish(O::kRepeated, true)},
               Counts(1, 1, 1, 0, 0, BatchEnd::kCompleted),
               false},
        Script{"EveryFailureCountsAsFailed",
               3,
               {Take(0), Take(1), Take(2), Finish(O::kValidatorFailed), Finish(O::kPushRejected),
                Finish(O::kNotConvertible, true)},
               Counts(0, 0, 0, 3, 0, BatchEnd::kCompleted),
               false},
        Script{"StopDropsTheRowsNotStartedAndWaitsForThoseInFlight",
               5,
               {Take(0), Take(1), Stop({2, 3, 4}), Take(-1), Finish(O::kPushed), Finish(O::kPushed, true)},
               Counts(2, 0, 0, 0, 3, BatchEnd::kStopped),
               false},
        Script{"StopWithNothingInFlightEndsTheBatchAtOnce",
               3,
               {Take(0), Finish(O::kPushed), Stop({1, 2}, true), Take(-1)},
               Counts(1, 0, 0, 0, 2, BatchEnd::kStopped),
               false},
        Script{"StopAfterTheLastRowStartedDropsNothing",
               2,
               {Take(0), Take(1), Stop({}), Finish(O::kPushed), Finish(O::kInvalid, true)},
               Counts(1, 0, 1, 0, 0, BatchEnd::kStopped),
               false},
        Script{"QuotaDropsTheRowsNotStartedAsQuota",
               4,
               {Take(0), Take(1), Quota({2, 3}), Finish(O::kQuotaUsedUp), Take(-1), Finish(O::kQuotaUsedUp, true)},
               Counts(0, 0, 0, 0, 4, BatchEnd::kQuota),
               true},
        Script{"QuotaOnTheLastRowStillEndsForQuota",
               2,
               {Take(0), Take(1), Finish(O::kPushed), Quota({}), Finish(O::kQuotaUsedUp, true)},
               Counts(1, 0, 0, 0, 1, BatchEnd::kQuota),
               true},
        Script{"StopThenQuotaEndsAsStopped",
               3,
               {Take(0), Stop({1, 2}), Quota({}), Finish(O::kQuotaUsedUp, true)},
               Counts(0, 0, 0, 0, 3, BatchEnd::kStopped),
               true},
        Script{"QuotaThenStopEndsForQuota",
               3,
               {Take(0), Quota({1, 2}), Stop({}), Finish(O::kQuotaUsedUp, true)},
               Counts(0, 0, 0, 0, 3, BatchEnd::kQuota),
               true},
        Script{"StopAfterTheEndDoesNothing",
               1,
               {Take(0), Finish(O::kPushed, true), Stop({}), Quota({}), Refuse({})},
               Counts(1, 0, 0, 0, 0, BatchEnd::kCompleted),
               false},
        Script{"RefusalDropsTheRowsNotStartedAsNotSent",
               4,
               {Take(0), Take(1), Refuse({2, 3}), Take(-1), Finish(O::kPushRejected), Refuse({}),
                Finish(O::kNotSent, true)},
               Counts(0, 0, 0, 1, 3, BatchEnd::kRefused),
               false,
               Text("refused 2")},
        // The user stopped first; a refusal that comes after still says what it was.
        Script{"StopThenRefusalEndsAsStoppedAndKeepsTheAnswer",
               3,
               {Take(0), Stop({1, 2}), Refuse({}), Finish(O::kPushRejected, true)},
               Counts(0, 0, 0, 1, 2, BatchEnd::kStopped),
               false,
               Text("refused 2")}));

TEST(RowQueue, EmptyBatchHasEndedAndCountsNothing) {
  RowQueue core;
  core.Begin(0);
  EXPECT_TRUE(core.Ended());
  EXPECT_FALSE(core.Take());
  EXPECT_EQ(core.Summary().total, 0);
}

// Rows side by side end in any order: the batch keeps the fewest left any accepted
// answer told, the latest answer's, and a row that told none changes nothing.
TEST(RowQueue, TheQuotaLeftIsTheFewestTold) {
  RowQueue core;
  core.Begin(4);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(core.Take(), i);
  EXPECT_FALSE(core.Summary().remain);
  core.Finish(RowOutcome::kPushed, 7);
  core.Finish(RowOutcome::kPushed, 5);
  core.Finish(RowOutcome::kPushed, 6);  // answered before the one that told 5, ended after it
  EXPECT_EQ(core.Summary().remain, 5);
  EXPECT_TRUE(core.Finish(RowOutcome::kInvalid));
  EXPECT_EQ(core.Summary().remain, 5);
  core.Begin(1);
  EXPECT_FALSE(core.Summary().remain);  // a new batch learns it anew
}

TEST(RowQueue, NextBatchStartsFromZeroAndForgetsTheQuota) {
  RowQueue core;
  core.Begin(2);
  ASSERT_EQ(core.Take(), 0);
  (void)core.EndForQuota();
  ASSERT_TRUE(core.Finish(RowOutcome::kQuotaUsedUp));
  core.Begin(1);
  EXPECT_FALSE(core.QuotaReached());
  EXPECT_EQ(core.Progress().done, 0);
  EXPECT_EQ(core.Progress().total, 1);
  EXPECT_EQ(core.Take(), 0);
  EXPECT_TRUE(core.Finish(RowOutcome::kPushed));
  EXPECT_EQ(core.Summary().end, BatchEnd::kCompleted);
  EXPECT_EQ(core.Summary().pushed, 1);
}

}  // namespace
