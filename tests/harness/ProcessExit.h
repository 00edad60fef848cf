// What a test program does between its last case and its exit.
#pragma once

namespace testsupport {

// Waits until no other thread of this process is still starting (attaching the
// libraries, before its own routine runs). See ProcessExit_win.cpp for why.
void WaitForThreadsToStart();

}  // namespace testsupport
