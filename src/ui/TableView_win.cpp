// The owner-data report list view of the history window's tables.
#include "ui/TableView_win.h"

#include <string>

#include "base/Encoding.h"
#include "ui/ListCell_win.h"

namespace {

// No sorting (the owner's order is the table's), no editing.
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOSORTHEADER |
                         LVS_SHOWSELALWAYS;

}  // namespace

bool TableView::Create(HWND parent, int id, RECT rect, HFONT font, std::span<const Column> columns, CellText cell) {
  cell_ = std::move(cell);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  hwnd_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", kStyle, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return false;
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The whole row shows selected, as a table's row is picked.
  ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_FULLROWSELECT);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::wstring header = Utf16FromGbk(columns[i].header);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = columns[i].right && i > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = columns[i].width;
    column.pszText = header.data();
    column.iSubItem = static_cast<int>(i);
    ::SendMessageW(hwnd_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  return true;
}

int TableView::ColumnWidth(int column) const { return hwnd_ ? ListView_GetColumnWidth(hwnd_, column) : 0; }

void TableView::SetColumnWidth(int column, int width) {
  if (hwnd_) ListView_SetColumnWidth(hwnd_, column, width);
}

void TableView::ShowRows(int count) {
  if (!hwnd_) return;
  // Through an empty table: the selection and the scroll position start over in one step.
  ListView_SetItemCountEx(hwnd_, 0, 0);
  ListView_SetItemCountEx(hwnd_, count, 0);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

std::vector<int> TableView::SelectedRows() const {
  std::vector<int> rows;
  if (!hwnd_) return rows;
  // Each question to the control is a trip to the window system (a tenth of a
  // millisecond under Wine): a whole table selected (Ctrl+A) is known from two, and the
  // search for the rest stops at the last selected row.
  const int selected = static_cast<int>(ListView_GetSelectedCount(hwnd_));
  const int count = ListView_GetItemCount(hwnd_);
  if (selected <= 0) return rows;
  rows.reserve(static_cast<std::size_t>(selected));
  if (selected >= count) {
    for (int row = 0; row < count; ++row) rows.push_back(row);
    return rows;
  }
  for (int row = ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED); row >= 0 && static_cast<int>(rows.size()) < selected;
       row = ListView_GetNextItem(hwnd_, row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

int TableView::CurrentRow() const {
  if (!hwnd_) return -1;
  const int focused = ListView_GetNextItem(hwnd_, -1, LVNI_FOCUSED);
  if (focused >= 0 && ListView_GetItemState(hwnd_, focused, LVIS_SELECTED)) return focused;
  return ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED);
}

void TableView::SelectOnly(int row) {
  if (!hwnd_) return;
  ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row < 0) return;
  ListView_SetItemState(hwnd_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(hwnd_, row, FALSE);
}

bool TableView::HandleNotify(NMHDR* header, LRESULT& result) const {
  if (!hwnd_ || !header || header->hwndFrom != hwnd_) return false;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto& info = *reinterpret_cast<NMLVDISPINFOW*>(header);
      if ((info.item.mask & LVIF_TEXT) && cell_) {
        CopyCellText(cell_(info.item.iItem, info.item.iSubItem), info.item.pszText, info.item.cchTextMax);
      }
      result = 0;
      return true;
    }
    case LVN_ODFINDITEMW:
      result = -1;  // typing does not jump to a row
      return true;
    default:
      return false;
  }
}
