// The press, the ticks, the reports by row key and the one end of each batch.
#include "app/StartRules.h"

#include "submit/IndexNowReport.h"
#include "submit/SubmitRow.h"

void TakeRowsToSubmit(const UrlList& list, StartPress& press) {
  // Every row but those the endpoint accepted, logged or not: a second press retries,
  // it does not repeat.
  const int count = list.RowCount();
  for (int row = 0; row < count; ++row) {
    if (ReadsAccepted(list.CellView(row, kColumnReturned))) continue;
    press.keys.push_back(list.KeyOf(row));
    press.urls.Add(list.CellView(row, kColumnUrl));
  }
}

void PutResults(UrlList& list, std::span<KeyedCell> cells) {
  std::vector<UrlList::CellText> writes;
  writes.reserve(cells.size());
  for (KeyedCell& cell : cells) {
    // A row no longer in the list (its rows were replaced) takes no result.
    const int row = list.RowOf(cell.key);
    if (row >= 0) writes.push_back({row, cell.column, std::move(cell.text)});
  }
  list.SetCells(writes);
}

bool StartRules::Press(const Gather& gather) {
  if (closing_ || !runner_) return false;
  if (current_) {
    runner_->Stop();
    return false;
  }
  StartPress press = gather();
  if (!press.refusal.empty()) {
    display_.ShowRefusal(press.refusal);
    return false;
  }
  press.checkOnly = false;
  // The push goes ahead without IndexNow; the user is told why first.
  if (!press.indexNowRefusal.empty()) {
    press.indexNow.reset();
    display_.ShowWarning(press.indexNowRefusal);
  }
  return Start(std::move(press));
}

void StartRules::PressCheckOnly(const Gather& gather) {
  // While a batch runs the start button is the one that stops it.
  if (closing_ || !runner_ || current_) return;
  StartPress press = gather();
  press.checkOnly = true;
  (void)Start(std::move(press));
}

bool StartRules::Start(StartPress press) {
  BatchJob job;
  job.checkOnly = press.checkOnly;
  // A check sends nothing to the endpoint, nor to IndexNow.
  if (!press.checkOnly) {
    job.endpoint = std::move(press.endpoint);
    job.indexNow = std::move(press.indexNow);
  }
  job.threads = press.threads;
  job.urls = std::move(press.urls);
  keys_ = std::move(press.keys);
  const std::optional<BatchId> started = runner_->Start(std::move(job));
  if (!started) return false;
  current_ = started;
  currentChecks_ = press.checkOnly;
  // The rows taken start without an IndexNow state: what shows there is this batch's.
  std::vector<KeyedCell> cleared;
  cleared.reserve(keys_.size());
  for (const RowKey& key : keys_) cleared.push_back({key, kColumnIndexNow, {}});
  if (!cleared.empty()) display_.ShowResults(cleared);
  display_.ShowRunning(true);
  display_.ShowProgress(runner_->Progress());
  return !press.checkOnly;
}

void StartRules::Tick() {
  TakeEnd();
  ShowPendingResults();
  if (current_ && runner_) display_.ShowProgress(runner_->Progress());
}

void StartRules::BeginClose() {
  closing_ = true;
  if (current_ && runner_) runner_->Stop();
}

void StartRules::EndAtClose() {
  ShowPendingResults();
  if (!current_) return;
  current_.reset();
  display_.ShowRunning(false);
}

void StartRules::OnValidated(BatchId batch, int row) { pending_.Add(batch, row, kColumnValidation, kTextValid); }

void StartRules::OnRowDone(BatchId batch, const RowReport& report) {
  if (report.validation) pending_.Add(batch, report.row, kColumnValidation, *report.validation);
  pending_.Add(batch, report.row, kColumnReturned, report.returned);
}

void StartRules::OnIndexNowDone(BatchId batch, const IndexNowRowReport& report) {
  pending_.Add(batch, report.row, kColumnIndexNow, report.text);
}

void StartRules::OnBatchEnded(BatchId batch, const BatchSummary& summary) {
  {
    std::lock_guard<std::mutex> lock(endMutex_);
    end_ = End{batch, summary};
  }
  // Never waits for the UI thread: it may be the one stopping the batch. Should the post
  // fail, the next tick takes the end.
  if (postToUi_) (void)postToUi_([this] { TakeEnd(); });
}

void StartRules::TakeEnd() {
  std::optional<End> end;
  {
    std::lock_guard<std::mutex> lock(endMutex_);
    end.swap(end_);
  }
  if (end) Ended(end->batch, end->summary);
}

void StartRules::Ended(BatchId batch, const BatchSummary& summary) {
  // The end of a batch that is not the one shown changes nothing.
  if (!current_ || *current_ != batch) return;
  ShowPendingResults();
  current_.reset();
  display_.ShowRunning(false);
  if (!closing_) {
    display_.ShowSummary(currentChecks_ ? CheckSummaryText(summary) : SummaryText(summary), summary.refusal.has_value());
    if (!summary.indexNowKeyProblems.empty()) display_.ShowWarning(IndexNowKeyProblemsText(summary));
  }
}

void StartRules::ShowPendingResults() {
  std::vector<CellWrite> writes = pending_.Take();
  if (writes.empty() || !current_) return;
  std::vector<KeyedCell> cells;
  cells.reserve(writes.size());
  for (CellWrite& write : writes) {
    if (write.batch != *current_ || write.row < 0 || static_cast<std::size_t>(write.row) >= keys_.size()) continue;
    cells.push_back({keys_[static_cast<std::size_t>(write.row)], write.column, std::move(write.text)});
  }
  if (!cells.empty()) display_.ShowResults(cells);
}
