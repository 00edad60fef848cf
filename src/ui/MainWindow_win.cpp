// The main window: frame, layout, the button and list messages, and the created and
// destroying events, which run the handlers the window was given.
#include "ui/MainWindow_win.h"

#include "base/Wide_win.h"
#include "ui/ProgramIcon.h"

namespace {

constexpr wchar_t kClassName[] = L"QuenloMainWindow";
constexpr int kOuterWidth = 500;
constexpr int kOuterHeight = 350;
// Fixed frame: no sizing border and no maximize box, but a system menu and a minimize box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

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
  return TextFromWide(wide);
}

HFONT GuiFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

MainWindow::~MainWindow() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

bool MainWindow::Create() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &MainWindow::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The program's icon at the system's two sizes (caption, taskbar, Alt+Tab); shared
  // images, owned by the system. An executable without it shows the system's default.
  wc.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON,
                                             ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), LR_SHARED));
  wc.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                               LR_SHARED));
  if (!wc.hIcon) wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  ::RegisterClassExW(&wc);  // a second window in the same process finds the class registered

  // Centred on the screen each time; no position is remembered between runs.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - kOuterWidth) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - kOuterHeight) / 2;
  const HWND hwnd = ::CreateWindowExW(0, kClassName, WideFromText("Quenlo").c_str(), kStyle, x, y, kOuterWidth,
                                      kOuterHeight, nullptr, nullptr, instance, this);
  return hwnd != nullptr;
}

void MainWindow::Show(int showCommand) {
  ::ShowWindow(hwnd_, showCommand);
  ::UpdateWindow(hwnd_);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MainWindow* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  try {
    result = self->HandleMessage(msg, wParam, lParam);
  } catch (...) {
    // Nothing may unwind through the system's dispatch; the message counts as handled.
    result = 0;
  }
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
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
  const HFONT font = GuiFont();
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  auto make = [&](const wchar_t* cls, std::string_view caption, DWORD style, DWORD exStyle, int x, int y, int w,
                  int h, int id) {
    const HWND control = ::CreateWindowExW(exStyle, cls, WideFromText(caption).c_str(), WS_CHILD | WS_VISIBLE | style,
                                           x, y, w, h, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                           instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
  constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
  // The layout, control by control, with each control's name in the window's design:
  //   endpointLabel_  透明标签1        "接口地址："    20, 20   60 x 20
  //   endpointEdit_   编辑框_接口地址   push endpoint   80, 20  400 x 20
  //   sitemapLabel_   透明标签2        "XML 地址："    20, 44   60 x 20
  //   sitemapEdit_    编辑框_XML地址    sitemap         80, 44  300 x 20
  //   fetchButton_    按钮2            "获取数据"     380, 44  100 x 20
  //   urlList_        超级列表框1       URL list        12, 70  470 x 200
  //   startButton_    按钮1            "启动"          42, 280 152 x 32
  //   dropArea_       拖放对象1        drop component 208, 280  56 x 48
  //   helpButton_     按钮3            "说明"         296, 280 152 x 32
  // Labels stay on one line: "XML 地址：" would otherwise break at its space.
  endpointLabel_ = make(L"STATIC", "接口地址：", SS_LEFTNOWORDWRAP, WS_EX_TRANSPARENT, 20, 20, 60, 20, kIdEndpointLabel);
  endpointEdit_ = make(L"EDIT", "", kEdit, WS_EX_CLIENTEDGE, 80, 20, 400, 20, kIdEndpointEdit);
  sitemapLabel_ = make(L"STATIC", "XML 地址：", SS_LEFTNOWORDWRAP, WS_EX_TRANSPARENT, 20, 44, 60, 20, kIdSitemapLabel);
  sitemapEdit_ = make(L"EDIT", "", kEdit, WS_EX_CLIENTEDGE, 80, 44, 300, 20, kIdSitemapEdit);
  fetchButton_ = make(L"BUTTON", "获取数据", kButton, 0, 380, 44, 100, 20, kIdFetchButton);
  fetchCaption_ = "获取数据";
  if (!urlList_.Create(hwnd_, kIdUrlList, 12, 70, 470, 200, font, rows_)) return false;
  startButton_ = make(L"BUTTON", "启动", kButton, 0, 42, 280, 152, 32, kIdStartButton);
  startCaption_ = "启动";
  // The drop component draws nothing of its own: files are dropped anywhere on the window.
  dropArea_ = make(L"STATIC", "", SS_LEFT, WS_EX_TRANSPARENT, 208, 280, 56, 48, kIdDropArea);
  helpButton_ = make(L"BUTTON", "说明", kButton, 0, 296, 280, 152, 32, kIdHelpButton);
  if (!endpointLabel_ || !endpointEdit_ || !sitemapLabel_ || !sitemapEdit_ || !fetchButton_ || !startButton_ ||
      !dropArea_ || !helpButton_) {
    return false;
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

void MainWindow::SetEndpointText(std::string_view text) { ::SetWindowTextW(endpointEdit_, WideFromText(text).c_str()); }

Text MainWindow::SitemapAddressText() const { return WindowText(sitemapEdit_); }

void MainWindow::SetSitemapAddressText(std::string_view text) {
  ::SetWindowTextW(sitemapEdit_, WideFromText(text).c_str());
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
  ::SetWindowTextW(startButton_, WideFromText(text).c_str());
}

void MainWindow::SetFetchCaption(std::string_view text) {
  if (text == fetchCaption_) return;
  fetchCaption_ = Text(text);
  ::SetWindowTextW(fetchButton_, WideFromText(text).c_str());
}

void MainWindow::ShowTaskbarProgress(int done, int total) {
  if (total > 0) {
    taskbar_.Show(hwnd_, done, total);
  } else {
    taskbar_.Clear(hwnd_);
  }
}
