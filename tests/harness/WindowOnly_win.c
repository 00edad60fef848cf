/* A window program and nothing else: it opens a window on the desktop, closes it and
   ends. Under Wine its first use of the desktop starts the desktop's own process
   (explorer.exe /desktop) if none runs yet; that process keeps this program's Unix
   standard error, its output pipe, until the desktop has been idle for a second.
   output-released.sh runs it as the test runner runs a test. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  (void)previous;
  (void)command;
  (void)show;
  HWND window = CreateWindowExW(0, L"STATIC", L"window only", WS_OVERLAPPED, 0, 0, 100, 100, NULL, NULL, instance, NULL);
  if (!window) return 1;
  DestroyWindow(window);
  return 0;
}
