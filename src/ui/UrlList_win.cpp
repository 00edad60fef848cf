// The URL list's rows, changed only on the UI thread; other threads' writes are carried
// there and waited for, their reads take the rows' lock instead.
#include "ui/UrlList.h"

#include <mutex>
#include <shared_mutex>

#include "ui/RowStore.h"
#include "ui/UiThread_win.h"

namespace {

RowStore& Store() {
  static RowStore* store = new RowStore;  // outlives every thread that may still ask
  return *store;
}

// Held shared by other threads' reads and exclusively by the UI thread's changes; the UI
// thread's own reads need it not, as no other thread changes the rows.
std::shared_mutex& StoreLock() {
  static auto* lock = new std::shared_mutex;
  return *lock;
}

UrlList::Observer* g_observer = nullptr;

// The UI thread reaches the store directly, even once the dispatcher is gone; so does
// the only thread of a program that never started one.
bool OnOwnerThread() { return IsUiThread() || !HasUiThread(); }

}  // namespace

void UrlList::SetObserver(Observer* observer) { g_observer = observer; }

void UrlList::Reserve(int moreRows, std::size_t moreUrlBytes) {
  constexpr std::size_t kTypicalUrlBytes = 64;
  if (moreRows <= 0) return;
  const auto rows = static_cast<std::size_t>(moreRows);
  std::unique_lock<std::shared_mutex> lock(StoreLock());
  Store().Reserve(rows, moreUrlBytes ? moreUrlBytes : rows * kTypicalUrlBytes);
}

void UrlList::Clear() {
  {
    std::unique_lock<std::shared_mutex> lock(StoreLock());
    Store().Clear();
  }
  if (g_observer) g_observer->OnRowCountChanged(0);
}

int UrlList::InsertRow(int position, std::string_view text) {
  int index = -1;
  {
    std::unique_lock<std::shared_mutex> lock(StoreLock());
    index = Store().Insert(position, text);
  }
  if (g_observer) g_observer->OnRowCountChanged(Store().Count());
  return index;
}

int UrlList::RowCount() { return Store().Count(); }

std::vector<ResultRow> UrlList::Rows() {
  const RowStore& store = Store();
  std::vector<ResultRow> rows(static_cast<std::size_t>(store.Count()));
  for (int i = 0; i < store.Count(); ++i) {
    rows[static_cast<std::size_t>(i)] = {store.Get(i, 0), store.Get(i, 1), store.Get(i, 2)};
  }
  return rows;
}

Text UrlList::GetCell(int row, int column) {
  if (OnOwnerThread()) return Text(Store().Get(row, column));
  // Once the window is gone other threads read nothing, as their writes change nothing.
  if (!UiDispatcherRunning()) return {};
  // A read does not visit the UI thread: many workers reading rows would keep it busy.
  std::shared_lock<std::shared_mutex> lock(StoreLock());
  return Text(Store().Get(row, column));
}

void UrlList::SetCells(std::span<const CellText> cells) {
  int first = -1;
  int last = -1;
  {
    std::unique_lock<std::shared_mutex> lock(StoreLock());
    for (const CellText& cell : cells) {
      if (!Store().Set(cell.row, cell.column, cell.text)) continue;
      if (first < 0 || cell.row < first) first = cell.row;
      if (cell.row > last) last = cell.row;
    }
  }
  if (first >= 0 && g_observer) g_observer->OnRowsChanged(first, last);
}

void UrlList::SetCell(int row, int column, std::string_view text) {
  const auto set = [&] {
    bool changed = false;
    {
      std::unique_lock<std::shared_mutex> lock(StoreLock());
      changed = Store().Set(row, column, text);
    }
    if (changed && g_observer) g_observer->OnRowChanged(row);
  };
  if (OnOwnerThread()) {
    set();
  } else {
    RunOnUiThread(set);
  }
}
