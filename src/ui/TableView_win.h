// A report list view whose cells are asked of its owner when they are drawn (owner
// data), for tables the window holds as plain rows: columns with headers, widths and
// alignment, several rows selectable, the selection read back in row order.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/Text.h"

class TableView {
 public:
  struct Column {
    std::string_view header;
    int width;
    bool right;  // right-aligned (never the first column, which the control keeps left)
  };
  using CellText = std::function<Text(int row, int column)>;

  // Makes the control as a child of parent; cell gives each cell's text as it is drawn.
  bool Create(HWND parent, int id, RECT rect, HFONT font, std::span<const Column> columns, CellText cell);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  // The control went with its parent: the object names none from now on.
  void Forget() { hwnd_ = nullptr; }
  [[nodiscard]] int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);

  // Shows count rows from the top, none selected.
  void ShowRows(int count);
  // The selected rows, in row order.
  [[nodiscard]] std::vector<int> SelectedRows() const;
  // The row with the focus when it is selected, else the first selected; -1 for none.
  [[nodiscard]] int CurrentRow() const;
  void SelectOnly(int row);

  // Answers the control's notifications; true when the message was one of its own.
  bool HandleNotify(NMHDR* header, LRESULT& result) const;

 private:
  HWND hwnd_ = nullptr;
  CellText cell_;
};
