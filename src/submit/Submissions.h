// The program's one submission thread: the start button queues the rows, closing the
// window lets the row in progress finish.
#pragma once

#include <string_view>

// Handles one row under the submission lock, as the queue's thread does for each row.
void SubmissionWorker(int rowIndex);
// Queues rows 0 to rowCount - 1 behind the rows already queued and returns at once. On
// the UI thread: it also starts the timer that shows the rows' results.
void QueueRows(int rowCount);
// The submission thread's cell writes: queued from any thread, applied on the UI thread
// in order, by the timer while a batch runs, at each row's read and at the end.
void QueueCellWrite(int row, int column, std::string_view text);
void ApplyCellWrites();
// Drops the queued rows and waits, handling this thread's messages, until the row in
// progress has finished. Later QueueRows calls queue nothing.
void FinishSubmissions();
