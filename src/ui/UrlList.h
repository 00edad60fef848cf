// The rows model of the main window's URL list: rows addressed by a 0-based index,
// four cells a row (0 the URL, 1 the validation result, 2 what the push service
// returned, 3 how IndexNow took the row, shown while IndexNow is on). The window owns it and shows it; everything here runs on the UI thread.
// Work that runs a while never holds a row index across changes: it takes a RowKey,
// which stops naming any row once the rows are replaced or moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/PackedTexts.h"
#include "base/Text.h"
#include "ui/ResultRows.h"
#include "ui/RowStore.h"

// A row as it stood when the key was taken: its index in the rows of that generation.
struct RowKey {
  std::uint64_t generation = 0;
  int row = -1;
  bool operator==(const RowKey&) const = default;
};

class UrlList {
 public:
  void Clear();
  // Inserts before the row at position; a position out of range appends. Returns the
  // new index.
  int InsertRow(int position, std::string_view text);
  // Clears the list and fills it with these rows, in order.
  void Replace(const PackedTexts& rows);
  // The cell's text; empty for a row or column that does not exist.
  [[nodiscard]] Text GetCell(int row, int column) const;
  // The same without a copy; valid until the list next changes.
  [[nodiscard]] std::string_view CellView(int row, int column) const;
  // Nothing happens for a row or column that does not exist.
  void SetCell(int row, int column, std::string_view text);
  // Many cells at once: the view is told once, after the last, so a batch's results
  // cost one redraw instead of one per row.
  struct CellText {
    int row;
    int column;
    Text text;
  };
  void SetCells(std::span<const CellText> cells);
  [[nodiscard]] int RowCount() const { return store_.Count(); }
  // Every row's cells in list order, without copying them (valid until the list next
  // changes).
  [[nodiscard]] std::vector<ResultRow> Rows() const;

  // Changes whenever existing rows stop standing where they stood: a clear, a
  // replacement, an insert before the end. Appending keeps it.
  [[nodiscard]] std::uint64_t Generation() const { return generation_; }
  [[nodiscard]] RowKey KeyOf(int row) const { return {generation_, row}; }
  // The row the key names, or -1 when the rows have changed since it was taken.
  [[nodiscard]] int RowOf(const RowKey& key) const;

  // The view that shows the rows is told of every change.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void OnRowCountChanged(int count) = 0;
    virtual void OnRowChanged(int row) = 0;
    // Rows between first and last (some of them) changed at once (SetCells).
    virtual void OnRowsChanged(int first, int last) = 0;
  };
  void SetObserver(Observer* observer) { observer_ = observer; }
  // Pre-sizes the store for a fill of this many more rows holding about this many
  // more URL bytes (0: a typical URL length is assumed).
  void Reserve(int moreRows, std::size_t moreUrlBytes = 0);

 private:
  RowStore store_;
  std::uint64_t generation_ = 1;
  Observer* observer_ = nullptr;
};
