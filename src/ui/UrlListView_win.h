// The list view that shows UrlList: a virtual report view whose cells are asked of
// the row store when they are drawn, so a fill of many rows costs no control items.
#pragma once

#include <windows.h>
#include <commctrl.h>

class UrlList;

class UrlListView {
 public:
  // Makes the control as a child of parent with the layout's three columns at their
  // widths for dpi, showing rows; false when it cannot be made.
  bool Create(HWND parent, int id, int x, int y, int width, int height, HFONT font, const UrlList& rows, int dpi);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  // Adds IndexNow's fourth column or takes it away; either way every column takes the
  // layout's width for dpi (the URL column with the extra width).
  void ShowIndexNowColumn(bool shown, int dpi, int extraWidth);
  [[nodiscard]] int ColumnCount() const;

  // Shows count rows and redraws them all; with fresh set, the selection and the
  // scroll position start over (the rows were replaced).
  void ShowRowCount(int count, bool fresh);
  void RedrawRow(int row);
  // Redraws the rows from first to last that are in sight; those out of sight are asked
  // for their text when they are scrolled in.
  void RedrawRows(int first, int last);

  // Answers the control's notifications; true when the message was one of its own.
  bool HandleNotify(NMHDR* header, LRESULT& result) const;

 private:
  void InsertColumn(int index, int width);

  HWND hwnd_ = nullptr;
  const UrlList* rows_ = nullptr;
};
