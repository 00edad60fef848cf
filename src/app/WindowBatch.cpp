// The press, the ticks, the reports by row key and the one end of each batch.
#include "app/WindowBatch.h"

#include "submit/SubmitRow.h"

void WindowBatch::Press() {
  if (closing_ || !runner_) return;
  if (current_) {
    runner_->Stop();
    return;
  }
  if (!view_.Rows()) return;
  if (const Text refusal = view_.ReadyLogForPush(); !refusal.empty()) {
    view_.ShowRefusal(refusal);
    return;
  }
  Start(false);
}

void WindowBatch::PressCheckOnly() {
  // While a batch runs the start button is the one that stops it.
  if (closing_ || !runner_ || current_ || !view_.Rows()) return;
  Start(true);
}

void WindowBatch::Start(bool checkOnly) {
  UrlList* rows = view_.Rows();
  BatchJob job;
  job.checkOnly = checkOnly;
  // A check sends nothing to the endpoint, so it neither takes nor keeps the box's text.
  if (!checkOnly) {
    job.endpoint = view_.EndpointText();
    view_.StoreEndpoint(job.endpoint);
  }
  job.threads = view_.Threads();
  // Every row but those the endpoint accepted, logged or not: a second press retries, it
  // does not repeat.
  std::vector<RowKey> keys;
  const int count = rows->RowCount();
  for (int row = 0; row < count; ++row) {
    if (ReadsAccepted(rows->CellView(row, kColumnReturned))) continue;
    keys.push_back(rows->KeyOf(row));
    job.urls.Add(rows->CellView(row, kColumnUrl));
  }
  listRows_ = std::move(keys);
  const std::optional<BatchId> started = runner_->Start(std::move(job));
  if (!started) return;
  current_ = started;
  currentChecks_ = checkOnly;
  view_.ShowRunning(true);
  view_.ShowProgress(runner_->Progress());
}

void WindowBatch::Tick() {
  TakeEnd();
  ApplyResults();
  if (current_ && runner_) view_.ShowProgress(runner_->Progress());
}

void WindowBatch::BeginClose() {
  closing_ = true;
  if (current_ && runner_) runner_->Stop();
}

void WindowBatch::EndAtClose() {
  ApplyResults();
  if (!current_) return;
  current_.reset();
  view_.ShowRunning(false);
}

void WindowBatch::OnValidated(BatchId batch, int row) { pending_.Add(batch, row, kColumnValidation, kTextValid); }

void WindowBatch::OnRowDone(BatchId batch, const RowReport& report) {
  if (report.validation) pending_.Add(batch, report.row, kColumnValidation, *report.validation);
  pending_.Add(batch, report.row, kColumnReturned, report.returned);
}

void WindowBatch::OnBatchEnded(BatchId batch, const BatchSummary& summary) {
  {
    std::lock_guard<std::mutex> lock(endMutex_);
    end_ = End{batch, summary};
  }
  // Never waits for the UI thread: it may be the one stopping the batch. Should the post
  // fail, the next tick takes the end.
  (void)view_.PostToUi([this] { TakeEnd(); });
}

void WindowBatch::TakeEnd() {
  std::optional<End> end;
  {
    std::lock_guard<std::mutex> lock(endMutex_);
    end.swap(end_);
  }
  if (end) Ended(end->batch, end->summary);
}

void WindowBatch::Ended(BatchId batch, const BatchSummary& summary) {
  // The end of a batch that is not the one shown changes nothing.
  if (!current_ || *current_ != batch) return;
  ApplyResults();
  current_.reset();
  view_.ShowRunning(false);
  if (!closing_) {
    view_.ShowSummary(currentChecks_ ? CheckSummaryText(summary) : SummaryText(summary), summary.refusal.has_value());
  }
}

void WindowBatch::ApplyResults() {
  std::vector<CellWrite> writes = pending_.Take();
  UrlList* rows = view_.Rows();
  if (writes.empty() || !rows || !current_) return;
  std::vector<UrlList::CellText> cells;
  cells.reserve(writes.size());
  for (CellWrite& write : writes) {
    if (write.batch != *current_ || write.row < 0 || static_cast<std::size_t>(write.row) >= listRows_.size()) continue;
    // A row no longer in the list (its rows were replaced) takes no result.
    const int row = rows->RowOf(listRows_[static_cast<std::size_t>(write.row)]);
    if (row >= 0) cells.push_back({row, write.column, std::move(write.text)});
  }
  rows->SetCells(cells);
}
