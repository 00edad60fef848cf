// What the start button does: start a batch over the list, or stop the one that runs;
// and the batch's end when the window closes.
#pragma once

// UI thread. Idle: stores the endpoint, then starts a batch over every row whose
// column 2 does not read "提交成功", with the `threads` setting's number of workers.
// While a batch runs: stops it.
void OnStartButton();
// UI thread, window destroying: drops the rows not started and waits, handling this
// thread's messages, until the rows in flight have finished and their results are in
// the list. Later presses start nothing.
void FinishBatchAtClose();
