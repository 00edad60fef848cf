// The main window: frame, layout and the created and destroying events.
#include "ui/MainWindow_win.h"

#include "app/AppState.h"
#include "app/Wide_win.h"
#include "ui/UiThread_win.h"

namespace {

constexpr wchar_t kClassName[] = L"QuenloMainWindow";
constexpr int kOuterWidth = 500;
constexpr int kOuterHeight = 350;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

enum ControlId : int { kIdEndpoint = 1001, kIdSitemapAddress = 1002 };

MainWindow* g_current = nullptr;

Text WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, wide.data(), n + 1);
  wide.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return TextFromWide(wide);
}

}  // namespace

MainWindow* MainWindow::Current() { return g_current; }

Text MainWindow::ReadEndpointFromAnyThread() {
  Text text;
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
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  ::RegisterClassExW(&wc);  // a second window in the same process finds the class registered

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
  const LRESULT result = self->HandleMessage(msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      CreateControls();
      g_current = this;
      OnMainWindowCreated();
      return 0;
    case WM_DESTROY:
      OnMainWindowDestroying();
      g_current = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  auto make = [&](const wchar_t* cls, std::string_view caption, DWORD style, DWORD exStyle, int x, int y, int w,
                  int h, int id) {
    const HWND control = ::CreateWindowExW(exStyle, cls, WideFromText(caption).c_str(), WS_CHILD | WS_VISIBLE | style,
                                           x, y, w, h, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                           instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  编辑框_接口地址 = make(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 80, 20, 400, 20, kIdEndpoint);
  编辑框_XML地址 =
      make(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 80, 44, 300, 20, kIdSitemapAddress);
}

Text MainWindow::EndpointText() const { return WindowText(编辑框_接口地址); }

void MainWindow::SetEndpointText(std::string_view text) {
  ::SetWindowTextW(编辑框_接口地址, WideFromText(text).c_str());
}

Text MainWindow::SitemapAddressText() const { return WindowText(编辑框_XML地址); }

void MainWindow::SetSitemapAddressText(std::string_view text) {
  ::SetWindowTextW(编辑框_XML地址, WideFromText(text).c_str());
}
