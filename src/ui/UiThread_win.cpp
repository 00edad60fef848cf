// The UI thread's dispatcher window.
#include "ui/UiThread_win.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace {

// wParam carries a pointer to the closure; a posted one is owned by the message.
constexpr UINT kMsgRunClosure = WM_APP + 1;
constexpr UINT kMsgRunPosted = WM_APP + 2;

std::atomic<HWND> g_dispatcher{nullptr};
std::atomic<DWORD> g_uiThreadId{0};

// A closure that throws must not unwind through the system's dispatch: a sent one
// then reports failure to its sender, a posted one is dropped.
LRESULT CALLBACK DispatcherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kMsgRunClosure:
      try {
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
      } catch (...) {
        return 0;
      }
      return 1;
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
  g_uiThreadId = ::GetCurrentThreadId();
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

bool IsUiThread() {
  const DWORD id = g_uiThreadId.load();
  return id != 0 && ::GetCurrentThreadId() == id;
}

bool HasUiThread() { return g_uiThreadId.load() != 0; }

bool UiDispatcherRunning() { return g_dispatcher.load() != nullptr; }

bool RunOnUiThread(const std::function<void()>& fn) {
  if (IsUiThread()) {
    if (!g_dispatcher.load()) return false;
    fn();
    return true;
  }
  const HWND hwnd = g_dispatcher.load();
  if (!hwnd) return false;
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG is not used: a UI thread busy with long work is not hung for us.
  if (!::SendMessageTimeoutW(hwnd, kMsgRunClosure, reinterpret_cast<WPARAM>(&fn), 0, SMTO_BLOCK, INFINITE,
                             &result)) {
    return false;
  }
  return result == 1;
}

bool PostToUiThread(std::function<void()> fn) {
  const HWND hwnd = g_dispatcher.load();
  if (!hwnd) return false;
  auto payload = std::make_unique<std::function<void()>>(std::move(fn));
  if (!::PostMessageW(hwnd, kMsgRunPosted, reinterpret_cast<WPARAM>(payload.get()), 0)) return false;
  (void)payload.release();  // the handler owns it now
  return true;
}
