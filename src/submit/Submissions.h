// The program's one submission thread: the start button queues the rows, closing the
// window lets the row in progress finish.
#pragma once

// Handles one row under the submission lock, as the queue's thread does for each row.
void SubmissionWorker(int rowIndex);
// Queues rows 0 to rowCount - 1 behind the rows already queued and returns at once.
void QueueRows(int rowCount);
// Drops the queued rows and waits, handling this thread's messages, until the row in
// progress has finished. Later QueueRows calls queue nothing.
void FinishSubmissions();
