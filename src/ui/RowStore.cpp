// Row storage behind the URL list view.
#include "ui/RowStore.h"

namespace {
const Text kEmpty;
}

int RowStore::Insert(int position, std::string_view text) {
  Row row{Text(text), nullptr};
  if (position < 0 || position >= Count()) {
    rows_.push_back(std::move(row));
    return Count() - 1;
  }
  rows_.insert(rows_.begin() + position, std::move(row));
  return position;
}

const Text& RowStore::Get(int row, int column) const {
  if (row < 0 || row >= Count() || column < 0 || column >= kColumns) return kEmpty;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  if (column == 0) return r.url;
  return r.results ? (*r.results)[static_cast<std::size_t>(column - 1)] : kEmpty;
}

bool RowStore::Set(int row, int column, std::string_view text) {
  if (row < 0 || row >= Count() || column < 0 || column >= kColumns) return false;
  Row& r = rows_[static_cast<std::size_t>(row)];
  if (column == 0) {
    r.url = Text(text);
    return true;
  }
  if (!r.results) {
    if (text.empty()) return true;  // empty already
    r.results = std::make_unique<std::array<Text, kColumns - 1>>();
  }
  (*r.results)[static_cast<std::size_t>(column - 1)] = Text(text);
  return true;
}
