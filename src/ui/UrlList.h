// The URL list of the main window: rows addressed by a 0-based index, three cells a
// row (0 the URL, 1 the validation result, 2 what the push service returned).
// GetCell and SetCell may be called from any thread: from another thread a read takes
// the rows' lock, a write is carried out by the UI thread while the caller waits; once
// the window is gone both return at once (empty text, no change). The other operations
// are for the UI thread.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "ui/ResultRows.h"

class UrlList {
 public:
  static void Clear();
  static int InsertRow(int position, std::string_view text);
  [[nodiscard]] static Text GetCell(int row, int column);
  static void SetCell(int row, int column, std::string_view text);
  // Many cells at once, on the UI thread: the view is told once, after the last, so a
  // batch's results cost one redraw instead of one per row.
  struct CellText {
    int row;
    int column;
    Text text;
  };
  static void SetCells(std::span<const CellText> cells);
  [[nodiscard]] static int RowCount();
  // Every row's cells in list order, without copying them (UI thread; the views are
  // valid until the list next changes).
  [[nodiscard]] static std::vector<ResultRow> Rows();

  // The view that shows the rows is told of every change (UI thread only).
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void OnRowCountChanged(int count) = 0;
    virtual void OnRowChanged(int row) = 0;
    // Rows between first and last (some of them) changed at once (SetCells).
    virtual void OnRowsChanged(int first, int last) = 0;
  };
  static void SetObserver(Observer* observer);
  // Pre-sizes the store for a fill of this many more rows holding about this many
  // more URL bytes (0: a typical URL length is assumed).
  static void Reserve(int moreRows, std::size_t moreUrlBytes = 0);
};
