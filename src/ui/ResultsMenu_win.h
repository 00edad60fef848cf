// The URL list's context menu and the actions behind it: copy the selected row's URL,
// copy every URL not yet done (a text the drop import reads back), while IndexNow is on
// copy every URL IndexNow has not taken, export all rows; then, below a separator, the
// owner's paste, check-only, IndexNow settings and history actions.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/ResultRows.h"

class UrlList;

class ResultsMenu {
 public:
  // The items' command ids, sent to the owner window as WM_COMMAND when chosen.
  enum CommandId : int {
    kIdCopyUrl = 2001,
    kIdCopyUnsuccessful,
    kIdExportResults,
    kIdPasteUrls,
    kIdCheckOnly,
    kIdHistory,
    kIdCopyIndexNowLeft,
    kIdIndexNowSettings,
  };

  // What the owner runs for the items below the separator; an empty one greys its item.
  struct OwnerActions {
    std::function<void()> paste;      // "粘贴网址", offered while the clipboard holds text
    std::function<void()> checkOnly;  // "只校验（不推送）", offered while there are rows and checkAllowed says so
    std::function<bool()> checkAllowed;
    std::function<void()> history;    // "推送记录…", offered whenever it is given
    std::function<void()> indexNowSettings;  // "IndexNow 设置…", offered whenever it is given
    // Which rows "复制 IndexNow 未提交的网址" copies; without it, none.
    RowTest indexNowLeft;
  };

  void Attach(HWND owner, HWND list, const UrlList& rows, RowSucceededTest succeeded, OwnerActions actions = {});
  // While IndexNow is on the menu offers its copy and the export writes its column.
  void SetIndexNowShown(bool shown) { indexNowShown_ = shown; }

  // Shows the menu at a screen point; from the keyboard (the point -1, -1) beside the
  // selected row. Items with nothing to act on are greyed.
  void Show(LPARAM screenPoint) const;
  // Runs the command of an item; false when the id is not one of the menu's.
  bool RunCommand(int id) const;

  void CopySelectedUrl() const;
  void CopyUnsuccessfulUrls() const;
  void CopyIndexNowLeftUrls() const;

 private:
  [[nodiscard]] int SelectedRow() const;
  [[nodiscard]] POINT KeyboardPoint() const;

  HWND owner_ = nullptr;
  HWND list_ = nullptr;
  const UrlList* rows_ = nullptr;
  RowSucceededTest succeeded_;
  OwnerActions actions_;
  bool indexNowShown_ = false;
};
