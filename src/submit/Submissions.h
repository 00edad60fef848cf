// The program's one submission thread: the start button queues the rows, closing the
// window lets the row in progress finish.
#pragma once

#include <mutex>
#include <string_view>

#include "submit/SubmissionWorker.h"

// Serialises the submission of rows: one URL is in progress at any time.
using SubmissionLock = std::mutex;

// The ports every row is handled through and the lock it is handled under, given once
// at start-up, before the first row is queued; both must outlive every row.
void SetUpSubmissions(SubmissionPorts& ports, SubmissionLock& lock);
// Handles one row under the submission lock, as the queue's thread does for each row;
// nothing when no ports were given.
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
