// The URL list view: report style, the layout's three columns (four with IndexNow's),
// cells drawn from UrlList.
#include "ui/UrlListView_win.h"

#include "base/Encoding.h"
#include "base/HideCredentials.h"
#include "ui/ListCell_win.h"
#include "ui/UrlList.h"
#include "ui/WindowLayout.h"

namespace {

// No sorting (rows keep insertion order, the header is not a button), one selected row,
// selection on the first cell only, no editing, no grid lines, no check boxes.
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA |
                         LVS_NOSORTHEADER;

}  // namespace

bool UrlListView::Create(HWND parent, int id, int x, int y, int width, int height, HFONT font, const UrlList& rows,
                         int dpi) {
  rows_ = &rows;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  hwnd_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", kStyle, x, y, width, height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return false;
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ListView_SetExtendedListViewStyle(hwnd_, 0);
  ListView_SetTextColor(hwnd_, RGB(0, 0, 0));
  ListView_SetTextBkColor(hwnd_, RGB(255, 255, 255));
  ListView_SetBkColor(hwnd_, RGB(255, 255, 255));
  for (int i = 0; i < layout::ColumnCount(false); ++i) InsertColumn(i, layout::ColumnWidth(i, dpi, 0));
  return true;
}

void UrlListView::InsertColumn(int index, int width) {
  std::wstring header = Utf16FromGbk(layout::ColumnHeader(index, index >= layout::ColumnCount(false)));
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = header.data();
  column.iSubItem = index;
  ::SendMessageW(hwnd_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

int UrlListView::ColumnCount() const {
  if (!hwnd_) return 0;
  const HWND header = ListView_GetHeader(hwnd_);
  return header ? Header_GetItemCount(header) : 0;
}

void UrlListView::ShowIndexNowColumn(bool shown, int dpi, int extraWidth) {
  if (!hwnd_) return;
  const int indexNowColumn = layout::ColumnCount(false);
  // The list never holds columns wider than itself on the way: the column goes before
  // the others widen, and comes once they have narrowed.
  if (!shown && ColumnCount() > indexNowColumn) ListView_DeleteColumn(hwnd_, indexNowColumn);
  for (int i = 0; i < indexNowColumn; ++i) SetColumnWidth(i, layout::ColumnWidth(i, dpi, extraWidth, shown));
  const int width = layout::ColumnWidth(indexNowColumn, dpi, extraWidth, true);
  if (shown && ColumnCount() <= indexNowColumn) InsertColumn(indexNowColumn, width);
  if (shown) SetColumnWidth(indexNowColumn, width);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

int UrlListView::ColumnWidth(int column) const {
  return hwnd_ ? ListView_GetColumnWidth(hwnd_, column) : 0;
}

void UrlListView::SetColumnWidth(int column, int width) {
  if (hwnd_) ListView_SetColumnWidth(hwnd_, column, width);
}

void UrlListView::ShowRowCount(int count, bool fresh) {
  if (!hwnd_) return;
  // Replaced rows start unselected, scrolled to the top: passing through an empty list
  // does that in one step (deselecting every row one by one would visit them all).
  if (fresh) ListView_SetItemCountEx(hwnd_, 0, 0);
  ListView_SetItemCountEx(hwnd_, count, LVSICF_NOSCROLL);
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void UrlListView::RedrawRow(int row) {
  if (hwnd_) ListView_RedrawItems(hwnd_, row, row);
}

void UrlListView::RedrawRows(int first, int last) {
  if (!hwnd_) return;
  // Each row redrawn costs a trip to the window system, so only the few in sight are;
  // top + page is the row cut by the bottom edge.
  const int top = ListView_GetTopIndex(hwnd_);
  const int bottom = top + ListView_GetCountPerPage(hwnd_);
  const int from = first > top ? first : top;
  const int to = last < bottom ? last : bottom;
  if (from <= to) ListView_RedrawItems(hwnd_, from, to);
}

bool UrlListView::HandleNotify(NMHDR* header, LRESULT& result) const {
  if (!hwnd_ || !header || header->hwndFrom != hwnd_) return false;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto& info = *reinterpret_cast<NMLVDISPINFOW*>(header);
      if (info.item.mask & LVIF_TEXT) {
        // The row keeps the address the requests use; the cell shows it without secrets.
        CopyCellText(HideCredentials(rows_ ? rows_->CellView(info.item.iItem, info.item.iSubItem) : std::string_view()),
                 info.item.pszText, info.item.cchTextMax);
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
