// The history window: its frame, its controls and what they show, the selection, the
// copy and the folder button.
#include "ui/HistoryWindow_win.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "base/UniqueHandle.h"
#include "base/Encoding.h"
#include "ui/Clipboard_win.h"
#include "ui/HistoryChartLayout.h"
#include "ui/HistoryTable.h"
#include "ui/OwnedWindowProc_win.h"
#include "ui/ProgramWindowClass_win.h"
#include "ui/WindowDpi_win.h"

namespace {

constexpr wchar_t kClassName[] = L"QuenloHistoryWindow";
constexpr char kCaption[] = "推送记录";
// A frame that can be sized and maximized (the skin draws it), with a system menu and a
// minimize box.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The days table's selection changed: its day's lines are shown once the changes of one
// click or key have all come (a range selection sends many).
constexpr UINT kMsgShowSelectedDay = WM_APP + 1;

void DestroyMenuHandle(HMENU menu) { ::DestroyMenu(menu); }
using UniqueMenu = UniqueHandle<HMENU, DestroyMenuHandle>;

// Each width is scaled by itself from its 96 DPI design, so a column of 96 becomes 144 at 144 DPI.
// The window's extra width plays no part here; CreateControls puts that into the address column
// afterwards.
std::vector<TableView::Column> Columns(std::span<const layout::history::ColumnPlace> places, int dpi) {
  std::vector<TableView::Column> columns;
  for (const layout::history::ColumnPlace& place : places) {
    columns.push_back({place.header, layout::Scale(place.width, dpi), place.right});
  }
  return columns;
}

Text Count(int n) { return std::to_string(n); }

// The line under the tables: what the 30 days hold together.
Text SummaryText(const RecentHistory& recent) {
  if (recent.days.empty()) return "最近 30 天没有推送记录";
  // IndexNow submissions are not totalled: a list whose days hold nothing else still takes the
  // sentence with three zeros, not the one for an empty list.
  int pushed = 0, invalid = 0, failed = 0;
  for (const HistoryDay& day : recent.days) {
    pushed += day.pushed;
    invalid += day.invalid;
    failed += day.failed;
  }
  return "最近 30 天共提交成功 " + Count(pushed) + " 条，校验不通过 " + Count(invalid) + " 条，失败 " + Count(failed) +
         " 条";
}

// The box is modal to its owner and runs its own message loop, so the window goes on handling
// messages until the user closes it.
void ShowBox(HWND owner, const std::wstring& text, UINT icon) {
  ::MessageBoxW(owner, text.c_str(), Utf16FromGbk(kCaption).c_str(), MB_OK | icon);
}

}  // namespace

// Destroying the window sends messages back into this object. Done in the destructor's body, that
// happens while the tables, the chart and the other members still exist.
HistoryWindow::~HistoryWindow() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

// One object has at most one window. A further call brings the present one forward with the data
// it already shows, since the source is read for the recent days only while a window is being
// created.
bool HistoryWindow::Open(HWND owner) {
  if (hwnd_) {
    // Restored only when minimized: SW_RESTORE would also take a maximized window back to its
    // normal size.
    if (::IsIconic(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(hwnd_);
    ::SetActiveWindow(hwnd_);
    return true;
  }
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterProgramWindowClass(kClassName, &HistoryWindow::WindowProc, ProgramIcons::kBoth);

  // Made at the design size for the system's DPI; once it knows its own DPI it takes the
  // size for that one, centred over its owner (WM_CREATE).
  const layout::Size outer = layout::history::MinimumOuter(SystemDpi());
  // WM_CREATE runs inside this call, so on success the controls are made and filled before the
  // window is first shown. When that handler returns -1 the system destroys the window, and the
  // call gives null.
  if (!::CreateWindowExW(0, kClassName, Utf16FromGbk(kCaption).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                         outer.width, outer.height, owner, nullptr, instance, this)) {
    return false;
  }
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  return true;
}

LRESULT CALLBACK HistoryWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return OwnedWindowProc(hwnd, msg, wParam, lParam, &HistoryWindow::hwnd_, &HistoryWindow::HandleMessage,
                         &HistoryWindow::ForgetControls);
}

// Its controls went with the window; a window opened later makes its own.
void HistoryWindow::ForgetControls() {
  // The recent days, the shown day and its lines stay in memory here; ShowRecentDays replaces all
  // three when a window is next created.
  days_.Forget();
  lines_.Forget();
  lastFocus_ = nullptr;
  summary_ = nullptr;
  openFolder_ = nullptr;
  selectionPosted_ = false;  // a posted selection went with the window
}

LRESULT HistoryWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // The DPI comes first because the centring, the font and every control's rect are worked out
      // from it. CentreOver resizes the window, so a WM_SIZE can reach LayOut before any control
      // exists; LayOut leaves the columns alone while the lines table has no window.
      dpi_ = WindowDpi(hwnd_);
      CentreOver(::GetWindow(hwnd_, GW_OWNER));
      // The data follows the controls, since ShowRecentDays fills the tables, the chart and the
      // summary.
      if (!CreateControls()) return -1;
      ShowRecentDays();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      // A handled notification returns its own result even when that is 0; the others go on to the
      // default procedure.
      if (OnNotify(reinterpret_cast<NMHDR*>(lParam), result)) return result;
      break;
    }
    case WM_CONTEXTMENU: {
      const auto from = reinterpret_cast<HWND>(wParam);
      if (from != days_.hwnd() && from != lines_.hwnd()) break;
      ShowTableMenu(from, lParam);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // The summary and the chart show the window's own background, in the system's
      // colours (a skin answers this before the window does).
      const auto dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::SetBkMode(dc, TRANSPARENT);
      // A system brush belongs to the system and is not to be deleted. The chart sends this
      // message itself while drawing, and takes its background from the returned brush and its ink
      // from the text colour set in the device context.
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      // On deactivation the focus is noted while a control may still have it. The default
      // procedure still gets the message: on activation it gives the focus to the window, and
      // WM_SETFOCUS then passes it on to a control.
      if (LOWORD(wParam) == WA_INACTIVE) RememberFocus();
      break;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_GETMINMAXINFO: {
      // Never smaller than the design at the window's DPI.
      const layout::Size minimum = layout::history::MinimumOuter(dpi_);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // Only the smallest tracking size is replaced; the system's other limits stay. At 144 DPI
      // the design of 600 x 500 gives 900 x 750.
      info->ptMinTrackSize = POINT{minimum.width, minimum.height};
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SETFONT:
      // Only the handle is kept, not owned. UseFontForDpi sends it here before it tells the
      // controls, and CreateControls reads it from this member.
      font_ = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case kMsgShowSelectedDay:
      ShowSelectedDay();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

bool HistoryWindow::CreateControls() {
  namespace hl = layout::history;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // No control exists yet to be told of the font, so this call serves to set font_, which is
  // handed to each control below as it is made.
  UseFontForDpi();
  const layout::Size extra = ExtraRoom();
  // Five slots need the ids from kIdChart to kIdOpenFolder to span five values. The check covers
  // the span; the order within it has to be kept by hand.
  static_assert(kIdOpenFolder - kIdChart + 1 == hl::kSlotCount, "one id for each slot, in slot order");
  // With 30 pixels of extra height at 96 DPI, the chart's bottom goes from 176 to 186 and the days
  // table from 184-298 to 194-318, so the gap of 8 between them stays.
  auto rectOf = [&](hl::Slot slot) {
    const layout::Rect r = hl::PlaceControl(slot, dpi_, extra);
    return RECT{r.left, r.top, r.right, r.bottom};
  };
  if (!chart_.Create(hwnd_, kIdChart, rectOf(hl::kChart))) return false;
  chart_.SetDpi(dpi_);
  ::SendMessageW(chart_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // The table is given a way to ask for a cell's text, not the texts themselves. The callback
  // reads recent_ through this object, which therefore must not move while the table lives.
  if (!days_.Create(hwnd_, kIdDays, rectOf(hl::kDays), font_, Columns(hl::kDayColumns, dpi_),
                    [this](int row, int column) { return DayCellText(row, column); })) {
    return false;
  }
  std::vector<TableView::Column> lineColumns = Columns(hl::kLineColumns, dpi_);
  // The address column starts with the extra width included: 285 at 96 DPI becomes 315 in a window
  // 30 pixels wider than the design.
  lineColumns[hl::kLineUrlColumn].width = hl::LineColumnWidth(hl::kLineUrlColumn, dpi_, extra.width);
  if (!lines_.Create(hwnd_, kIdLines, rectOf(hl::kLines), font_, lineColumns,
                     [this](int row, int column) { return LineCellText(row, column); })) {
    return false;
  }
  // LayOut changes the address column by the difference from this width. The column already holds
  // the extra width, so a stale value here would make the next layout add or take away room
  // wrongly.
  linesWidth_ = hl::PlaceControl(hl::kLines, dpi_, extra).width();
  const RECT summary = rectOf(hl::kSummary);
  summary_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE,
                               summary.left, summary.top, summary.right - summary.left, summary.bottom - summary.top,
                               hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdSummary)), instance, nullptr);
  const RECT button = rectOf(hl::kOpenFolder);
  openFolder_ = ::CreateWindowExW(0, L"BUTTON", Utf16FromGbk(hl::kControls[hl::kOpenFolder].caption).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, button.left, button.top,
                                  button.right - button.left, button.bottom - button.top, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdOpenFolder)), instance, nullptr);
  // Controls made before a failure need no cleanup here: as children they are destroyed with the
  // window once WM_CREATE fails.
  if (!summary_ || !openFolder_) return false;
  ::SendMessageW(summary_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  ::SendMessageW(openFolder_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  // Tab moves in the order the controls were made; Escape closes the window.
  const HWND controls[] = {days_.hwnd(), lines_.hwnd(), openFolder_};
  // Entry i of keys_ serves entry i of controls: 0 is the days table, 1 the lines table. The
  // button, 2, gets only the Escape handler.
  static_assert(std::size(controls) == std::tuple_size_v<decltype(keys_)>);
  // Posted rather than sent, so that the control whose key is being handled is not destroyed
  // before that handling has returned.
  const auto close = [this] { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); };
  keys_[0].onCopy = [this] { CopySelectedRows(days_); };
  // Index -1 applies the state to every row in one call.
  keys_[0].onSelectAll = [this] { ListView_SetItemState(days_.hwnd(), -1, LVIS_SELECTED, LVIS_SELECTED); };
  // The point -1 marks a menu asked for by key, so ShowTableMenu finds a place for it beside the
  // current row.
  keys_[0].onMenu = [this] {
    ::SendMessageW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(days_.hwnd()), static_cast<LPARAM>(-1));
  };
  keys_[1].onCopy = [this] { CopySelectedRows(lines_); };
  keys_[1].onSelectAll = [this] { ListView_SetItemState(lines_.hwnd(), -1, LVIS_SELECTED, LVIS_SELECTED); };
  keys_[1].onMenu = [this] {
    ::SendMessageW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(lines_.hwnd()), static_cast<LPARAM>(-1));
  };
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    keys_[i].onEscape = close;
    if (!AttachControlKeys(controls[i], &keys_[i])) return false;
  }
  return true;
}

void HistoryWindow::ShowRecentDays() {
  recent_ = source_.RecentDays(kHistoryDays);
  // Newest first whatever order the source kept; days of one date keep theirs.
  std::stable_sort(recent_.days.begin(), recent_.days.end(),
                   [](const HistoryDay& a, const HistoryDay& b) { return a.date > b.date; });
  // The rows are announced only after the sort, because a table row is an index into recent_.days.
  days_.ShowRows(static_cast<int>(recent_.days.size()));
  chart_.ShowDays(history::DaysOfChart(recent_));
  ::SetWindowTextW(summary_, Utf16FromGbk(SummaryText(recent_)).c_str());
  // With no shown day, the first selection differs from it and loads its lines, even for the date
  // that was shown in an earlier window.
  shownDay_.reset();
  shownLines_.clear();
  lines_.ShowRows(0);
}

void HistoryWindow::OnCommand(int id, int code) {
  switch (id) {
    case kIdOpenFolder:
      if (code == BN_CLICKED) OpenFolder();
      break;
    case kIdChart:
      // The chart stores the clicked day before it sends this command, and sends it synchronously,
      // so the day read here belongs to this click.
      if (code == HistoryChart::kDayClicked && chart_.ClickedDay()) SelectDay(*chart_.ClickedDay());
      break;
    default:
      break;
  }
}

bool HistoryWindow::OnNotify(NMHDR* header, LRESULT& result) {
  if (!header) return false;
  // Each table gets its own notifications first; only what both decline is looked at below.
  if (days_.HandleNotify(header, result) || lines_.HandleNotify(header, result)) return true;
  if (header->hwndFrom == days_.hwnd() && (header->code == LVN_ITEMCHANGED || header->code == LVN_ODSTATECHANGED)) {
    // The first change of a burst posts the message and the rest find the flag set. Moving from
    // one row to another can report a deselection and a selection, yet the lines are fetched once,
    // for the selection as it stands when the message is handled.
    if (!selectionPosted_) {
      selectionPosted_ = ::PostMessageW(hwnd_, kMsgShowSelectedDay, 0, 0) != FALSE;
      if (!selectionPosted_) ShowSelectedDay();  // a full queue: show it now instead
    }
    result = 0;
    return true;
  }
  return false;
}

void HistoryWindow::ShowSelectedDay() {
  // Cleared before any work, so a change that arrives while the lines are being fetched posts a
  // new message instead of being lost.
  selectionPosted_ = false;
  const int row = days_.CurrentRow();
  std::optional<HistoryDate> day;
  // No current row, or one outside the list, leaves the day empty, which clears the chart's mark
  // and the lines table.
  if (row >= 0 && row < static_cast<int>(recent_.days.size())) day = recent_.days[static_cast<std::size_t>(row)].date;
  chart_.Select(day);
  // The same day again, or none again, does not ask the source a second time.
  if (day == shownDay_) return;
  // The source is asked for a day's lines only now that the day is shown.
  shownDay_ = day;
  shownLines_ = day ? source_.LinesOf(*day) : std::vector<HistoryLine>();
  // The new count is given after the lines are in place, as the table's callback reads them by
  // row.
  lines_.ShowRows(static_cast<int>(shownLines_.size()));
}

// The chart is not marked here: the table's change of selection comes back through OnNotify, and
// ShowSelectedDay marks the column. A click and a key in the table thus take the same path as a
// click on the chart.
void HistoryWindow::SelectDay(const HistoryDate& date) {
  const auto found = std::find_if(recent_.days.begin(), recent_.days.end(),
                                  [&](const HistoryDay& day) { return day.date == date; });
  // The chart has a column for each of the 30 days, but the table has rows only for the days the
  // source returned, so a clicked day may have no row; -1 stands for that.
  days_.SelectOnly(found == recent_.days.end() ? -1 : static_cast<int>(found - recent_.days.begin()));
  ::SetFocus(days_.hwnd());
}

Text HistoryWindow::DayCellText(int row, int column) const {
  // A row that no longer exists gives an empty cell instead of reading past the end of the list.
  if (row < 0 || row >= static_cast<int>(recent_.days.size())) return {};
  return history::DayCell(recent_.days[static_cast<std::size_t>(row)], column);
}

Text HistoryWindow::LineCellText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(shownLines_.size())) return {};
  return history::LineCell(shownLines_[static_cast<std::size_t>(row)], column);
}

void HistoryWindow::CopySelectedRows(const TableView& table) {
  const std::vector<int> rows = table.SelectedRows();
  // With nothing selected the clipboard keeps what it held.
  if (rows.empty()) return;
  const bool days = &table == &days_;
  const int columns = days ? static_cast<int>(history::kDayColumnCount) : static_cast<int>(history::kLineColumnCount);
  // The cells come from the same functions that feed the tables, so a copied address has its user
  // name and password hidden as on screen.
  const Text text = history::TabSeparatedRows(
      rows, columns,
      [&](int row, int column) { return days ? DayCellText(row, column) : LineCellText(row, column); });
  CopyTextToClipboard(hwnd_, text);
}

void HistoryWindow::ShowTableMenu(HWND list, LPARAM screenPoint) {
  const TableView& table = list == days_.hwnd() ? days_ : lines_;
  const UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return;
  const bool selected = !table.SelectedRows().empty();
  const bool rows = ListView_GetItemCount(list) > 0;
  ::AppendMenuW(menu.get(), MF_STRING | (selected ? MF_ENABLED : MF_GRAYED), kIdCopyRows,
                Utf16FromGbk("复制选中的行\tCtrl+C").c_str());
  ::AppendMenuW(menu.get(), MF_STRING | (rows ? MF_ENABLED : MF_GRAYED), kIdSelectAll,
                Utf16FromGbk("全选\tCtrl+A").c_str());
  // The coordinates are read as signed: on a monitor left of the primary one x can be -100, which
  // a plain LOWORD would turn into 65436.
  POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: beside the current row, or the table's corner.
    at = {4, 4};
    RECT r{};
    const int row = table.CurrentRow();
    // The item's rect is in the list's client coordinates, like the corner (4, 4) it replaces, so
    // one conversion to the screen serves both.
    if (row >= 0 && ListView_GetItemRect(list, row, &r, LVIR_LABEL)) at = {r.left + 4, r.bottom};
    ::ClientToScreen(list, &at);
  }
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, which is why
  // OnCommand has no case for these two. A dismissed menu returns 0.
  const int chosen = static_cast<int>(::TrackPopupMenu(
      menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, hwnd_, nullptr));
  if (chosen == kIdCopyRows) CopySelectedRows(table);
  if (chosen == kIdSelectAll) ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
}

void HistoryWindow::OpenFolder() {
  const std::wstring folder = source_.Folder();
  // An empty path is treated as missing without asking the system. INVALID_FILE_ATTRIBUTES has
  // every bit set, the directory bit included, so the test below must compare with it before
  // looking at that bit.
  const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(folder.c_str());
  // The folder is the ledger's to make; a missing one is told, and nothing opens.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ShowBox(hwnd_, Utf16FromGbk("还没有推送记录：记录文件夹不存在。\n") + folder, MB_ICONINFORMATION);
    return;
  }
  const auto opened = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(hwnd_, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32; the handle type it returns is only a form
  // of that number.
  if (opened <= 32) ShowBox(hwnd_, Utf16FromGbk("无法打开记录文件夹：\n") + folder, MB_ICONERROR);
}

void HistoryWindow::RememberFocus() {
  const HWND focus = ::GetFocus();
  // When the focus is on none of this window's controls, the one remembered earlier is kept.
  if (focus && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
}

void HistoryWindow::RestoreFocus() {
  // The window itself takes no keys: the focus goes back to the control that had it, or
  // to the days table.
  const HWND target = lastFocus_ && ::IsWindow(lastFocus_) ? lastFocus_ : days_.hwnd();
  // There may be no target at all while the tables have not been made; the focus then stays with
  // the window.
  if (target) ::SetFocus(target);
}
