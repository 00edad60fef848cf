// Program entry.
#include <windows.h>

#include "app/AppState.h"

// The process's exit code is whatever RunProgram returns.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(); }
