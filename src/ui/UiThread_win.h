// Running closures on the UI (main) thread for other threads, through a message-only
// window made at start-up. Only the UI thread touches windows.
#pragma once

#include <functional>

// Made on the main thread before the main window; from then on that is the UI thread.
bool StartUiDispatcher();
// Closes the dispatcher: later calls from other threads fail at once instead of waiting.
void StopUiDispatcher();
[[nodiscard]] bool IsUiThread();
// Whether a dispatcher was ever started; before that the program has only one thread.
[[nodiscard]] bool HasUiThread();
// Whether the dispatcher runs now: started and not yet stopped.
[[nodiscard]] bool UiDispatcherRunning();
// Runs fn on the UI thread and waits for it (fn may live on the caller's stack); on the
// UI thread itself fn runs at once. False, without running fn, when the dispatcher is gone,
// and false when fn, carried over from another thread, threw.
bool RunOnUiThread(const std::function<void()>& fn);
// Queues fn for the UI thread and returns at once; false when it could not be queued.
bool PostToUiThread(std::function<void()> fn);
