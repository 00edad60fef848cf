// The list's cell tips: when the mouse rests on a cell whose text the column cuts, a
// tip shows the whole text; a validator's error list in column 1 shows as its
// messages, one per line.
#pragma once

#include <windows.h>

#include <string>

#include "base/WinHandles_win.h"

class UrlList;

class CellTips {
 public:
  CellTips() = default;
  CellTips(const CellTips&) = delete;
  CellTips& operator=(const CellTips&) = delete;

  // Makes the tip window for the list view that shows rows; false when it cannot be made.
  bool Attach(HWND list, const UrlList& rows);
  [[nodiscard]] HWND tipWindow() const { return tip_.get(); }

  // What the tip says for a cell; empty when it shows none (the text fits).
  [[nodiscard]] std::wstring TipText(int row, int column) const;

 private:
  static LRESULT CALLBACK ListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);
  void HandleListMessage(HWND list, UINT msg, LPARAM lParam, UINT_PTR id);
  void OnMouseMove(POINT at);
  void OnHover();
  void Hide();
  [[nodiscard]] bool IsCut(std::wstring_view text, int column) const;

  HWND list_ = nullptr;
  const UrlList* rows_ = nullptr;
  UniqueWindow tip_;  // goes with the list
  int row_ = -1;      // the cell under the mouse
  int column_ = -1;
};
