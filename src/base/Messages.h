// The message queue and message boxes, declared without platform headers.
#pragma once

#include <string_view>

// Dispatches this thread's queued messages until the queue is empty or the next one
// is the quit message, which stays queued.
void ProcessPendingMessages();

inline constexpr unsigned kMessagePlain = 0;   // OK button, no icon
inline constexpr unsigned kMessageError = 16;  // OK button, error icon
inline constexpr unsigned kMessageWarning = 48;      // OK button, warning icon
inline constexpr unsigned kMessageInformation = 64;  // OK button, information icon
// A modal box without an owner; task-modal unless the style asks for system-modal.
// Returns 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
int ShowMessage(std::string_view text, unsigned style = kMessagePlain, std::string_view caption = "信息：");
