// The UI thread's dispatcher window.
#include "ui/UiThread_win.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace {

// wParam carries a pointer to the closure, owned by the message.
constexpr UINT kMsgRunPosted = WM_APP + 2;

std::atomic<HWND> g_dispatcher{nullptr};

// A closure that throws must not unwind through the system's dispatch: it is dropped.
LRESULT CALLBACK DispatcherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kMsgRunPosted: {
      std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(wParam));
      try {
        (*fn)();
      } catch (...) {
      }
      return 0;
    }
    default:
      return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

bool StartUiDispatcher() {
  if (g_dispatcher.load()) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DispatcherProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QuenloUiDispatcher";
  ::RegisterClassExW(&wc);
  const HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      wc.hInstance, nullptr);
  if (!hwnd) return false;
  g_dispatcher.store(hwnd);
  return true;
}

void StopUiDispatcher() {
  const HWND hwnd = g_dispatcher.exchange(nullptr);
  if (!hwnd) return;
  // Closures already posted are dropped with their payloads.
  MSG msg;
  while (::PeekMessageW(&msg, hwnd, kMsgRunPosted, kMsgRunPosted, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(msg.wParam);
  }
  ::DestroyWindow(hwnd);
}

bool UiDispatcherRunning() { return g_dispatcher.load() != nullptr; }

bool PostToUiThread(std::function<void()> fn) {
  const HWND hwnd = g_dispatcher.load();
  if (!hwnd) return false;
  auto payload = std::make_unique<std::function<void()>>(std::move(fn));
  if (!::PostMessageW(hwnd, kMsgRunPosted, reinterpret_cast<WPARAM>(payload.get()), 0)) return false;
  (void)payload.release();  // the handler owns it now
  return true;
}
