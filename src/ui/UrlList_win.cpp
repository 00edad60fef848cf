// The URL list's rows, changed only on the UI thread; other threads' cell calls are
// carried there and waited for.
#include "ui/UrlList.h"

#include "ui/RowStore.h"
#include "ui/UiThread_win.h"

namespace {

RowStore& Store() {
  static RowStore* store = new RowStore;  // outlives every thread that may still ask
  return *store;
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
  Store().Reserve(rows, moreUrlBytes ? moreUrlBytes : rows * kTypicalUrlBytes);
}

void UrlList::Clear() {
  Store().Clear();
  if (g_observer) g_observer->OnRowCountChanged(0);
}

int UrlList::InsertRow(int position, std::string_view text) {
  const int index = Store().Insert(position, text);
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
  Text cell;
  RunOnUiThread([&] { cell = Store().Get(row, column); });
  return cell;
}

void UrlList::SetCell(int row, int column, std::string_view text) {
  const auto set = [&] {
    if (Store().Set(row, column, text) && g_observer) g_observer->OnRowChanged(row);
  };
  if (OnOwnerThread()) {
    set();
  } else {
    RunOnUiThread(set);
  }
}
