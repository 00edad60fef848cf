// The URL list's rows and the generation that tells a row key still names its row.
#include "ui/UrlList.h"

// Each change goes to the row store first and is then reported to the observer, if one is set;
// reserving room reports nothing. Clearing, or inserting before the end, also raises the
// generation. RowOf compares that number with the key's, so work holding an older key gets -1
// instead of another row.
void UrlList::Reserve(int moreRows, std::size_t moreUrlBytes) {
  constexpr std::size_t kTypicalUrlBytes = 64;
  if (moreRows <= 0) return;
  const auto rows = static_cast<std::size_t>(moreRows);
  store_.Reserve(rows, moreUrlBytes ? moreUrlBytes : rows * kTypicalUrlBytes);
}

void UrlList::Clear() {
  store_.Clear();
  ++generation_;
  if (observer_) observer_->OnRowCountChanged(0);
}

int UrlList::InsertRow(int position, std::string_view text) {
  // Counted before the insert: with 3 rows, an append returns 3 and keeps existing keys valid,
  // while inserting at 1 invalidates them.
  const int count = store_.Count();
  const int index = store_.Insert(position, text);
  if (index < count) ++generation_;  // the rows behind it moved
  if (observer_) observer_->OnRowCountChanged(store_.Count());
  return index;
}

void UrlList::Replace(const PackedTexts& rows) {
  Clear();
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) bytes += rows[i].size();
  Reserve(static_cast<int>(rows.size()), bytes);
  // Filling the store directly spares a notification per row; the observer hears 0 from Clear,
  // then the full count once.
  for (std::size_t i = 0; i < rows.size(); ++i) store_.Insert(-1, rows[i]);
  if (observer_ && !rows.empty()) observer_->OnRowCountChanged(store_.Count());
}

Text UrlList::GetCell(int row, int column) const { return Text(store_.Get(row, column)); }

std::string_view UrlList::CellView(int row, int column) const { return store_.Get(row, column); }

void UrlList::SetCell(int row, int column, std::string_view text) {
  if (store_.Set(row, column, text) && observer_) observer_->OnRowChanged(row);
}

void UrlList::SetCells(std::span<const CellText> cells) {
  int first = -1;
  int last = -1;
  for (const CellText& cell : cells) {
    // Refused cells don't widen the range; writes to rows 7, 2 and 5 report 2 to 7.
    if (!store_.Set(cell.row, cell.column, cell.text)) continue;
    if (first < 0 || cell.row < first) first = cell.row;
    if (cell.row > last) last = cell.row;
  }
  if (first >= 0 && observer_) observer_->OnRowsChanged(first, last);
}

std::vector<ResultRow> UrlList::Rows() const {
  std::vector<ResultRow> rows(static_cast<std::size_t>(store_.Count()));
  for (int i = 0; i < store_.Count(); ++i) {
    rows[static_cast<std::size_t>(i)] = {store_.Get(i, 0), store_.Get(i, 1), store_.Get(i, 2), store_.Get(i, 3)};
  }
  return rows;
}

int UrlList::RowOf(const RowKey& key) const {
  // KeyOf accepts any index, so a matching generation alone doesn't prove the row exists.
  if (key.generation != generation_ || key.row < 0 || key.row >= store_.Count()) return -1;
  return key.row;
}
