// Cell tips through a tracking tooltip that the list's own mouse messages drive: the
// list view's built-in tips cover the first column only, and not on every system.
#include "ui/CellTips_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <optional>

#include "base/Encoding.h"
#include "base/HideCredentials.h"
#include "ui/ErrorListText.h"
#include "ui/UrlList.h"
#include "ui/WindowDpi_win.h"
#include "ui/WindowLayout.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x544950;
constexpr UINT_PTR kToolId = 1;
constexpr int kColumnValidation = 1;
// Tips wrap at this width (at 96 DPI, scaled to the list's); their line ends start new lines.
constexpr int kTipWidth = 460;
// A tip stands this far right of and below the mouse (at 96 DPI, scaled likewise).
constexpr int kTipOffsetX = 12;
constexpr int kTipOffsetY = 20;
// The list view leaves this much room around a cell's text; a wider text is cut.
constexpr int kCellPadding = 12;
// The list view shows at most this many characters of a cell.
constexpr std::size_t kShownCharacters = 259;

TTTOOLINFOW Tool(HWND list) {
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the control
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = list;
  tool.uId = kToolId;
  return tool;
}

}  // namespace

bool CellTips::Attach(HWND list, const UrlList& rows) {
  rows_ = &rows;
  list_ = list;
  tip_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ::GetAncestor(list, GA_ROOT),
                               nullptr, ::GetModuleHandleW(nullptr), nullptr));
  if (!tip_) return false;
  TTTOOLINFOW tool = Tool(list_);
  tool.lpszText = const_cast<wchar_t*>(L"");
  if (!::SendMessageW(tip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return false;
  return ::SetWindowSubclass(list_, &CellTips::ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

bool CellTips::IsCut(std::wstring_view text, int column) const {
  if (text.size() > kShownCharacters || text.find_first_of(L"\r\n\t") != std::wstring_view::npos) return true;
  const std::wstring copy(text);
  const auto width =
      static_cast<int>(::SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(copy.c_str())));
  return width + kCellPadding > ListView_GetColumnWidth(list_, column);
}

std::wstring CellTips::TipText(int row, int column) const {
  const Text cell = HideCredentials(rows_ ? rows_->CellView(row, column) : std::string_view());
  if (cell.empty()) return {};
  const std::wstring wide = Utf16FromGbk(cell);
  // An error list is not readable as it stands, however short it is.
  if (column == kColumnValidation) {
    if (const std::optional<std::string> lines = ErrorListMessages(Utf8FromUtf16(wide))) {
      return Utf16FromUtf8(*lines);
    }
  }
  return IsCut(wide, column) ? wide : std::wstring();
}

void CellTips::Hide() {
  TTTOOLINFOW tool = Tool(list_);
  ::SendMessageW(tip_.get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void CellTips::OnMouseMove(POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  ::SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  const bool onCell = hit.iItem >= 0 && (hit.flags & LVHT_ONITEM);
  const int row = onCell ? hit.iItem : -1;
  const int column = onCell ? hit.iSubItem : -1;
  if (row == row_ && column == column_) return;
  Hide();
  row_ = row;
  column_ = column;
  // Each new cell waits for the mouse to rest on it again.
  TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, list_, HOVER_DEFAULT};
  ::TrackMouseEvent(&track);
}

void CellTips::OnHover() {
  if (row_ < 0) return;
  std::wstring text = TipText(row_, column_);
  if (text.empty()) return;
  // Sized for the list's DPI when shown: the window may have moved to another scale.
  const int dpi = WindowDpi(list_);
  ::SendMessageW(tip_.get(), TTM_SETMAXTIPWIDTH, 0, layout::Scale(kTipWidth, dpi));
  TTTOOLINFOW tool = Tool(list_);
  tool.lpszText = text.data();
  ::SendMessageW(tip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT at{};
  ::GetCursorPos(&at);
  ::SendMessageW(tip_.get(), TTM_TRACKPOSITION, 0,
                 MAKELPARAM(at.x + layout::Scale(kTipOffsetX, dpi), at.y + layout::Scale(kTipOffsetY, dpi)));
  ::SendMessageW(tip_.get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CALLBACK CellTips::ListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<CellTips*>(data);
  try {
    self->HandleListMessage(list, msg, lParam, id);
  } catch (...) {
    // Nothing may unwind through the system's dispatch; the tip just stays away.
  }
  return ::DefSubclassProc(list, msg, wParam, lParam);
}

void CellTips::HandleListMessage(HWND list, UINT msg, LPARAM lParam, UINT_PTR id) {
  switch (msg) {
    case WM_MOUSEMOVE:
      OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_MOUSEHOVER:
      OnHover();
      break;
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
    case WM_KILLFOCUS:
      Hide();
      row_ = column_ = -1;
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(list, &CellTips::ListProc, id);
      tip_.reset();
      list_ = nullptr;
      break;
    default:
      break;
  }
}
