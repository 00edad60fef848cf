// The main window: frame, layout, the button and list messages, and the created and
// destroying events.
#include "ui/MainWindow_win.h"

#include "app/AppState.h"
#include "app/Wide_win.h"
#include "submit/BatchLauncher.h"
#include "ui/Instructions.h"
#include "ui/Intake.h"
#include "ui/UiThread_win.h"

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

MainWindow* g_current = nullptr;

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

MainWindow* MainWindow::Current() { return g_current; }

Text MainWindow::ReadEndpointFromAnyThread() {
  Text text;
  if (IsUiThread() || !HasUiThread()) {
    if (g_current) text = g_current->EndpointText();
    return text;
  }
  RunOnUiThread([&] {
    if (g_current) text = g_current->EndpointText();
  });
  return text;
}

bool MainWindow::Create() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &MainWindow::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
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
      g_current = this;
      OnMainWindowCreated();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (超级列表框1.HandleNotify(reinterpret_cast<NMHDR*>(lParam), result)) return result;
      return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
    case WM_CTLCOLORSTATIC: {
      // The labels and the drop component show the window's own background through.
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control != 透明标签1 && control != 透明标签2 && control != 拖放对象1) break;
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
      OnMainWindowDestroying();
      UrlList::SetObserver(nullptr);
      g_current = nullptr;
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
  // Labels stay on one line: "XML 地址：" would otherwise break at its space.
  透明标签1 = make(L"STATIC", "接口地址：", SS_LEFTNOWORDWRAP, WS_EX_TRANSPARENT, 20, 20, 60, 20, kId透明标签1);
  编辑框_接口地址 = make(L"EDIT", "", kEdit, WS_EX_CLIENTEDGE, 80, 20, 400, 20, kId编辑框_接口地址);
  透明标签2 = make(L"STATIC", "XML 地址：", SS_LEFTNOWORDWRAP, WS_EX_TRANSPARENT, 20, 44, 60, 20, kId透明标签2);
  编辑框_XML地址 = make(L"EDIT", "", kEdit, WS_EX_CLIENTEDGE, 80, 44, 300, 20, kId编辑框_XML地址);
  按钮2 = make(L"BUTTON", "获取数据", kButton, 0, 380, 44, 100, 20, kId按钮2);
  if (!超级列表框1.Create(hwnd_, kId超级列表框1, 12, 70, 470, 200, font)) return false;
  按钮1 = make(L"BUTTON", "启动", kButton, 0, 42, 280, 152, 32, kId按钮1);
  // The drop component draws nothing of its own: files are dropped anywhere on the window.
  拖放对象1 = make(L"STATIC", "", SS_LEFT, WS_EX_TRANSPARENT, 208, 280, 56, 48, kId拖放对象1);
  按钮3 = make(L"BUTTON", "说明", kButton, 0, 296, 280, 152, 32, kId按钮3);
  if (!透明标签1 || !编辑框_接口地址 || !透明标签2 || !编辑框_XML地址 || !按钮2 || !按钮1 || !拖放对象1 || !按钮3) {
    return false;
  }

  UrlList::SetObserver(this);
  UrlList::Clear();
  UrlList::InsertRow(0, kSampleUrl);
  UrlList::SetCell(0, 1, kSampleResult);
  SyncListView();
  return true;
}

void MainWindow::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kId按钮2:
      FetchSitemap();
      break;
    case kId按钮1:
      BatchLauncher();
      break;
    case kId按钮3:
      ShowInstructions();
      break;
    default:
      break;
  }
}

void MainWindow::OnRowCountChanged(int count) {
  if (count == 0) listReplaced_ = true;
  if (listSyncPosted_ || !hwnd_) return;
  listSyncPosted_ = ::PostMessageW(hwnd_, kMsgSyncListView, 0, 0) != FALSE;
  if (!listSyncPosted_) SyncListView();  // a full queue: show the rows now instead
}

void MainWindow::OnRowChanged(int row) {
  // A pending sync redraws every row anyway.
  if (!listSyncPosted_) 超级列表框1.RedrawRow(row);
}

void MainWindow::SyncListView() {
  listSyncPosted_ = false;
  超级列表框1.ShowRowCount(UrlList::RowCount(), listReplaced_);
  listReplaced_ = false;
}

Text MainWindow::EndpointText() const { return WindowText(编辑框_接口地址); }

void MainWindow::SetEndpointText(std::string_view text) {
  ::SetWindowTextW(编辑框_接口地址, WideFromText(text).c_str());
}

Text MainWindow::SitemapAddressText() const { return WindowText(编辑框_XML地址); }

void MainWindow::SetSitemapAddressText(std::string_view text) {
  ::SetWindowTextW(编辑框_XML地址, WideFromText(text).c_str());
}
