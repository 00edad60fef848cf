// The URL list's context menu and the actions behind it: copy the selected row's URL,
// copy every URL not yet done (a text the drop import reads back), export all rows.
#pragma once

#include <windows.h>

#include "ui/ResultRows.h"

class UrlList;

class ResultsMenu {
 public:
  // The items' command ids, sent to the owner window as WM_COMMAND when chosen.
  enum CommandId : int {
    kIdCopyUrl = 2001,
    kIdCopyUnsuccessful,
    kIdExportResults,
  };

  void Attach(HWND owner, HWND list, const UrlList& rows, RowSucceededTest succeeded);

  // Shows the menu at a screen point; from the keyboard (the point -1, -1) beside the
  // selected row. Items with nothing to act on are greyed.
  void Show(LPARAM screenPoint) const;
  // Runs the command of an item; false when the id is not one of the menu's.
  bool RunCommand(int id) const;

  void CopySelectedUrl() const;
  void CopyUnsuccessfulUrls() const;

 private:
  [[nodiscard]] int SelectedRow() const;
  [[nodiscard]] POINT KeyboardPoint() const;

  HWND owner_ = nullptr;
  HWND list_ = nullptr;
  const UrlList* rows_ = nullptr;
  RowSucceededTest succeeded_;
};
