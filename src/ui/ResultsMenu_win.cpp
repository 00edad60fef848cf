// The list's context menu: its items, their greying, where it opens, and the commands.
#include "ui/ResultsMenu_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <span>
#include <string>

#include "base/Encoding.h"
#include "base/UniqueHandle.h"
#include "ui/Clipboard_win.h"
#include "ui/ResultsExport_win.h"
#include "ui/UnsuccessfulUrls.h"
#include "ui/UrlList.h"

namespace {

void DestroyMenuHandle(HMENU menu) { ::DestroyMenu(menu); }
using UniqueMenu = UniqueHandle<HMENU, DestroyMenuHandle>;

struct Item {
  int id;  // 0: a separator
  const char* caption;
};
// In the order the menu shows them; the IndexNow copy only while IndexNow is on.
constexpr Item kItems[] = {
    {ResultsMenu::kIdCopyUrl, "复制网址"},
    {ResultsMenu::kIdCopyUnsuccessful, "复制未成功的网址"},
    {ResultsMenu::kIdCopyIndexNowLeft, "复制 IndexNow 未提交的网址"},
    {ResultsMenu::kIdExportResults, "导出结果…"},
    {0, nullptr},
    {ResultsMenu::kIdPasteUrls, "粘贴网址"},
    {ResultsMenu::kIdCheckOnly, "只校验（不推送）"},
    {ResultsMenu::kIdIndexNowSettings, "IndexNow 设置…"},
    {ResultsMenu::kIdHistory, "推送记录…"},
};

// Decides the greying of a copy item: false for an empty test, which would throw if called, and
// rows without a URL don't count, as they'd add nothing to copy.
bool AnyRow(std::span<const ResultRow> rows, const RowTest& test) {
  return test && std::any_of(rows.begin(), rows.end(), [&](const ResultRow& row) { return !row.url.empty() && test(row); });
}

}  // namespace

// Keeps a pointer to rows, not a copy, so the list must outlive this menu. Until this has run,
// Show and the copy commands return without doing anything.
void ResultsMenu::Attach(HWND owner, HWND list, const UrlList& rows, RowSucceededTest succeeded,
                         OwnerActions actions) {
  owner_ = owner;
  list_ = list;
  rows_ = &rows;
  succeeded_ = std::move(succeeded);
  actions_ = std::move(actions);
}

// The selection comes from the control, which can lag behind the rows, so an index past the end
// counts as no selection: row 7 of a list now holding 5 gives -1. The control's own -1 for nothing
// selected passes through unchanged.
int ResultsMenu::SelectedRow() const {
  if (!list_ || !rows_) return -1;
  const int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  return row < rows_->RowCount() ? row : -1;
}

// Works in the list's client coordinates and converts at the end. With no selected row, or when
// its rectangle can't be had, the menu opens 4 pixels inside the list's top left corner.
POINT ResultsMenu::KeyboardPoint() const {
  POINT at{4, 4};
  RECT r{};
  const int row = SelectedRow();
  if (row >= 0 && ListView_GetItemRect(list_, row, &r, LVIR_LABEL)) at = {r.left + 4, r.bottom};
  ::ClientToScreen(list_, &at);
  return at;
}

void ResultsMenu::Show(LPARAM screenPoint) const {
  if (!owner_ || !list_ || !rows_) return;
  const UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return;
  // These are views into the list's storage, so they serve only to work out the greying below,
  // before the menu opens; RunCommand reads the rows afresh.
  const std::vector<ResultRow> rows = rows_->Rows();
  // A missing checkAllowed counts as permission, and it is asked only when there is a check to run
  // and a row to run it on.
  const bool canCheck = actions_.checkOnly && !rows.empty() && (!actions_.checkAllowed || actions_.checkAllowed());
  // Matched to kItems by position, with false standing in for the separator. The assertion below
  // compares only the lengths, so an item moved in one array must be moved in the other too.
  const bool enabled[] = {SelectedRow() >= 0,
                          HasUnsuccessfulRow(rows, succeeded_),
                          AnyRow(rows, actions_.indexNowLeft),
                          !rows.empty(),
                          false,
                          actions_.paste && ::IsClipboardFormatAvailable(CF_UNICODETEXT),
                          canCheck,
                          static_cast<bool>(actions_.indexNowSettings),
                          static_cast<bool>(actions_.history)};
  static_assert(std::size(enabled) == std::size(kItems));
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    if (kItems[i].id == kIdCopyIndexNowLeft && !indexNowShown_) continue;
    if (kItems[i].id == 0) {
      ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const UINT flags = MF_STRING | (enabled[i] ? MF_ENABLED : MF_GRAYED);
    ::AppendMenuW(menu.get(), flags, static_cast<UINT_PTR>(kItems[i].id), Utf16FromGbk(kItems[i].caption).c_str());
  }
  POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  // WM_CONTEXTMENU sends -1, -1 when the keyboard opened the menu. The signed GET_X_LPARAM and
  // GET_Y_LPARAM turn each 0xFFFF half into -1, and also keep points on a monitor left of or above
  // the primary one negative.
  if (at.x == -1 && at.y == -1) at = KeyboardPoint();
  // The chosen item comes back to the owner as WM_COMMAND, after the menu has closed.
  ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner_, nullptr);
}

// True means the id belongs to the menu, even when nothing was done. Each case checks its own
// conditions again, because the command arrives after the menu has closed and doesn't rely on the
// greying.
bool ResultsMenu::RunCommand(int id) const {
  switch (id) {
    case kIdCopyUrl:
      CopySelectedUrl();
      return true;
    case kIdCopyUnsuccessful:
      CopyUnsuccessfulUrls();
      return true;
    case kIdExportResults:
      if (rows_ && rows_->RowCount() > 0) ExportResults(owner_, rows_->Rows(), indexNowShown_);
      return true;
    case kIdCopyIndexNowLeft:
      CopyIndexNowLeftUrls();
      return true;
    case kIdIndexNowSettings:
      if (actions_.indexNowSettings) actions_.indexNowSettings();
      return true;
    case kIdPasteUrls:
      if (actions_.paste) actions_.paste();
      return true;
    case kIdCheckOnly:
      if (actions_.checkOnly) actions_.checkOnly();
      return true;
    case kIdHistory:
      if (actions_.history) actions_.history();
      return true;
    default:
      return false;
  }
}

void ResultsMenu::CopySelectedUrl() const {
  const int row = SelectedRow();
  // A row of 0 or more also proves that rows_ is set, since SelectedRow gives -1 without it.
  if (row >= 0) CopyTextToClipboard(owner_, rows_->GetCell(row, 0));
}

void ResultsMenu::CopyUnsuccessfulUrls() const {
  if (!rows_) return;
  const std::string text = UnsuccessfulUrlText(rows_->Rows(), succeeded_);
  // With nothing left to copy, the clipboard keeps what it held.
  if (!text.empty()) CopyTextToClipboard(owner_, text);
}

void ResultsMenu::CopyIndexNowLeftUrls() const {
  if (!rows_ || !actions_.indexNowLeft) return;
  const std::string text = UrlTextOf(rows_->Rows(), actions_.indexNowLeft);
  if (!text.empty()) CopyTextToClipboard(owner_, text);
}
