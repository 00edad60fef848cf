// Row storage behind the URL list view.
#include "ui/RowStore.h"

namespace {
const Text kEmpty;
}

int RowStore::Insert(int position, std::string_view text) {
  std::array<Text, kColumns> row{Text(text), Text(), Text()};
  if (position < 0 || position >= Count()) {
    rows_.push_back(std::move(row));
    return Count() - 1;
  }
  rows_.insert(rows_.begin() + position, std::move(row));
  return position;
}

const Text& RowStore::Get(int row, int column) const {
  if (row < 0 || row >= Count() || column < 0 || column >= kColumns) return kEmpty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

bool RowStore::Set(int row, int column, std::string_view text) {
  if (row < 0 || row >= Count() || column < 0 || column >= kColumns) return false;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Text(text);
  return true;
}
