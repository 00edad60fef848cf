// Row storage behind the URL list view.
#include "ui/RowStore.h"

// Keeps the URL bytes in one growing buffer and lets each row refer to its part by offset and
// length. Offsets stay right when the buffer reallocates or rows shift, while views handed out by
// Get may not. Replaced URLs leave their old bytes behind, and only Clear gives them back.
void RowStore::Clear() {
  rows_.clear();
  rows_.shrink_to_fit();
  std::string().swap(urls_);  // a long list's bytes go back at once
}

void RowStore::Reserve(std::size_t moreRows, std::size_t moreUrlBytes) {
  rows_.reserve(rows_.size() + moreRows);
  urls_.reserve(urls_.size() + moreUrlBytes);
}

// The offset is the size before appending: after a first URL of 5 bytes, the next starts at 5.
std::uint32_t RowStore::AppendUrl(std::string_view text) {
  const auto offset = static_cast<std::uint32_t>(urls_.size());
  urls_.append(text);
  return offset;
}

int RowStore::Insert(int position, std::string_view text) {
  Row row{AppendUrl(text), static_cast<std::uint32_t>(text.size()), nullptr};
  // With 3 rows, positions -1 and 3 both append and return 3.
  if (position < 0 || position >= Count()) {
    rows_.push_back(std::move(row));
    return Count() - 1;
  }
  rows_.insert(rows_.begin() + position, std::move(row));
  return position;
}

std::string_view RowStore::Get(int row, int column) const {
  if (row < 0 || row >= Count() || column < 0 || column >= kColumns) return {};
  const Row& r = rows_[static_cast<std::size_t>(row)];
  if (column == 0) return std::string_view(urls_).substr(r.urlOffset, r.urlLength);
  // Columns 1 and 2 sit at indexes 0 and 1; a row without the array reads as empty.
  return r.results ? std::string_view((*r.results)[static_cast<std::size_t>(column - 1)]) : std::string_view();
}

bool RowStore::Set(int row, int column, std::string_view text) {
  if (row < 0 || row >= Count() || column < 0 || column >= kColumns) return false;
  Row& r = rows_[static_cast<std::size_t>(row)];
  if (column == 0) {
    // The old bytes stay unused in the buffer until the next clear; URLs are rarely replaced.
    r.urlOffset = AppendUrl(text);
    r.urlLength = static_cast<std::uint32_t>(text.size());
    return true;
  }
  // Writing an empty text to a row without results succeeds without allocating the array.
  if (!r.results) {
    if (text.empty()) return true;  // empty already
    r.results = std::make_unique<std::array<Text, kColumns - 1>>();
  }
  (*r.results)[static_cast<std::size_t>(column - 1)] = Text(text);
  return true;
}
