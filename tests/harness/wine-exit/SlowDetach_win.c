/* A library whose detach at process exit takes 20 ms. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_DETACH) Sleep(20);
  return TRUE;
}

__declspec(dllexport) int SlowDetachLoaded(void) { return 1; }
