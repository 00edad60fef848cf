// The main window: frame, layout, the button and list messages, and the created and
// destroying events, which run the handlers the window was given.
#include "ui/MainWindow_win.h"

#include "base/Encoding.h"
#include "ui/OwnedWindowProc_win.h"
#include "ui/ProgramWindowClass_win.h"
#include "ui/WindowDpi_win.h"

namespace {

constexpr wchar_t kClassName[] = L"QuenloMainWindow";
// A frame that can be sized and maximized (the skin draws it), with a system menu and a
// minimize box.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Shows the rows the handlers added, once they have returned (one step for a whole fill).
constexpr UINT kMsgSyncListView = WM_APP + 1;

constexpr char kSampleUrl[] = "https://www.mipengine.org/";
constexpr char kSampleResult[] = "提交成功";

Text WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, wide.data(), n + 1);
  wide.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return GbkFromUtf16(wide);
}

}  // namespace

MainWindow::~MainWindow() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

bool MainWindow::Create() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterProgramWindowClass(kClassName, &MainWindow::WindowProc, ProgramIcons::kBoth);

  // Centred on the screen at its design size for the system's DPI; once it exists and
  // knows its own DPI it is centred again at the size for that one (WM_CREATE), and the
  // created event may move it to a kept place.
  const layout::Size outer = layout::MinimumOuter(SystemDpi());
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - outer.width) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - outer.height) / 2;
  const HWND hwnd = ::CreateWindowExW(0, kClassName, Utf16FromGbk("Quenlo").c_str(), kStyle, x, y, outer.width,
                                      outer.height, nullptr, nullptr, instance, this);
  return hwnd != nullptr;
}

void MainWindow::Show(int showCommand) {
  if (showMaximized_ && (showCommand == SW_SHOWNORMAL || showCommand == SW_SHOW || showCommand == SW_SHOWDEFAULT)) {
    showCommand = SW_SHOWMAXIMIZED;
  }
  ::ShowWindow(hwnd_, showCommand);
  ::UpdateWindow(hwnd_);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return OwnedWindowProc(hwnd, msg, wParam, lParam, &MainWindow::hwnd_, &MainWindow::HandleMessage);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      dpi_ = WindowDpi(hwnd_);
      CentreAtDesignSize();
      if (!CreateControls()) return -1;
      if (handlers_.onCreated) handlers_.onCreated(*this);
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) != urlList_.hwnd()) break;
      resultsMenu_.Show(lParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) RememberFocus();
      break;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (urlList_.HandleNotify(reinterpret_cast<NMHDR*>(lParam), result)) return result;
      return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
    case WM_CTLCOLORSTATIC: {
      // The labels and the drop component show the window's own background through.
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control != endpointLabel_ && control != sitemapLabel_ && control != dropArea_) break;
      ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SIZE:
      OnSized(wParam);
      return 0;
    case WM_MOVE:
      RememberPlace();
      return 0;
    case WM_GETMINMAXINFO: {
      // Never smaller than the design at the window's DPI.
      const layout::Size minimum = layout::MinimumOuter(dpi_);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{minimum.width, minimum.height};
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case kMsgSyncListView:
      SyncListView();
      return 0;
    case WM_DESTROY:
      Run(handlers_.onDestroying);
      RevokeDropTarget();
      rows_.SetObserver(nullptr);
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

bool MainWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  UseFontForDpi();
  const layout::Size extra = ExtraRoom();
  static_assert(kIdHelpButton - kIdEndpointLabel + 1 == layout::kSlotCount, "one id for each slot, in slot order");
  // The controls of the layout table in its order; its comment maps each to its name
  // in the window's design. Labels stay on one line: "XML 地址：" would otherwise break
  // at its space. The drop component draws nothing of its own: files are dropped
  // anywhere on the window.
  constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
  constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
  for (int i = 0; i < layout::kSlotCount; ++i) {
    const auto slot = static_cast<layout::Slot>(i);
    const layout::ControlPlace& place = layout::kControls[static_cast<std::size_t>(i)];
    const layout::Rect r = layout::PlaceControl(slot, dpi_, extra);
    const int id = kIdEndpointLabel + i;
    if (place.kind == layout::Kind::kList) {
      if (!urlList_.Create(hwnd_, id, r.left, r.top, r.width(), r.height(), font_, rows_, dpi_)) return false;
      listWidth_ = r.width();
      continue;
    }
    const wchar_t* cls = L"STATIC";
    DWORD style = SS_LEFT;
    DWORD exStyle = WS_EX_TRANSPARENT;
    switch (place.kind) {
      case layout::Kind::kLabel:
        style = SS_LEFTNOWORDWRAP;
        break;
      case layout::Kind::kEdit:
        cls = L"EDIT";
        style = kEdit;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case layout::Kind::kButton:
        cls = L"BUTTON";
        style = kButton;
        exStyle = 0;
        break;
      default:
        break;
    }
    const HWND control = ::CreateWindowExW(exStyle, cls, Utf16FromGbk(place.caption).c_str(),
                                           WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width(), r.height(), hwnd_,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!control) return false;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    this->*ControlField(slot) = control;
    if (slot == layout::kStartButton) startCaption_ = Text(place.caption);
    if (slot == layout::kFetchButton) fetchCaption_ = Text(place.caption);
  }
  if (!AttachResultParts()) return false;

  rows_.SetObserver(this);
  rows_.Clear();
  rows_.InsertRow(0, kSampleUrl);
  rows_.SetCell(0, 1, kSampleResult);
  SyncListView();
  return true;
}

void MainWindow::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kIdFetchButton:
      Run(handlers_.onFetch);
      break;
    case kIdStartButton:
      Run(handlers_.onStart);
      break;
    case kIdHelpButton:
      Run(handlers_.onHelp);
      break;
    default:
      resultsMenu_.RunCommand(id);
      break;
  }
}

void MainWindow::Run(const std::function<void()>& handler) {
  if (handler) handler();
}

void MainWindow::OnRowCountChanged(int count) {
  if (count == 0) listReplaced_ = true;
  if (listSyncPosted_ || !hwnd_) return;
  listSyncPosted_ = ::PostMessageW(hwnd_, kMsgSyncListView, 0, 0) != FALSE;
  if (!listSyncPosted_) SyncListView();  // a full queue: show the rows now instead
}

void MainWindow::OnRowChanged(int row) {
  // A pending sync redraws every row anyway.
  if (!listSyncPosted_) urlList_.RedrawRow(row);
}

void MainWindow::OnRowsChanged(int first, int last) {
  if (!listSyncPosted_) urlList_.RedrawRows(first, last);
}

void MainWindow::SyncListView() {
  listSyncPosted_ = false;
  urlList_.ShowRowCount(rows_.RowCount(), listReplaced_);
  listReplaced_ = false;
}

Text MainWindow::EndpointText() const { return WindowText(endpointEdit_); }

void MainWindow::SetEndpointText(std::string_view text) { ::SetWindowTextW(endpointEdit_, Utf16FromGbk(text).c_str()); }

Text MainWindow::SitemapAddressText() const { return WindowText(sitemapEdit_); }

void MainWindow::SetSitemapAddressText(std::string_view text) {
  ::SetWindowTextW(sitemapEdit_, Utf16FromGbk(text).c_str());
}

void MainWindow::EnableFetchButton(bool enable) {
  if (fetchButton_) ::EnableWindow(fetchButton_, enable ? TRUE : FALSE);
}

void MainWindow::EnableStartButton(bool enable) {
  if (startButton_) ::EnableWindow(startButton_, enable ? TRUE : FALSE);
}

bool MainWindow::RegisterDropTarget() {
  return dropTarget_.Register(hwnd_, [this](const std::vector<std::wstring>& paths) {
    if (handlers_.onFilesDropped) handlers_.onFilesDropped(paths);
  });
}

void MainWindow::RevokeDropTarget() { dropTarget_.Revoke(); }

void MainWindow::SetStartCaption(std::string_view text) {
  // Unchanged text is not set again: the caption follows a timer and would flicker.
  if (text == startCaption_) return;
  startCaption_ = Text(text);
  ::SetWindowTextW(startButton_, Utf16FromGbk(text).c_str());
}

void MainWindow::SetFetchCaption(std::string_view text) {
  if (text == fetchCaption_) return;
  fetchCaption_ = Text(text);
  ::SetWindowTextW(fetchButton_, Utf16FromGbk(text).c_str());
}

void MainWindow::ShowTaskbarProgress(int done, int total) {
  if (total > 0) {
    taskbar_.Show(hwnd_, done, total);
  } else {
    taskbar_.Clear(hwnd_);
  }
}
