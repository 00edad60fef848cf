// Running closures on the UI (main) thread for other threads, through a message-only
// window made at start-up. Only the UI thread touches windows; other threads post to it
// and never wait for it.
#pragma once

#include <functional>

// Made on the main thread before the main window; from then on that is the UI thread.
bool StartUiDispatcher();
// Closes the dispatcher: later calls from other threads fail at once instead of waiting.
void StopUiDispatcher();
// Whether the dispatcher runs now: started and not yet stopped.
[[nodiscard]] bool UiDispatcherRunning();
// Queues fn for the UI thread and returns at once; false when it could not be queued.
bool PostToUiThread(std::function<void()> fn);
