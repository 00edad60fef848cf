// The instructions box behind the "说明" button.
#pragma once

// Shows how to use the program in a task-modal box without an owner; returns when the
// user has dismissed it.
void ShowInstructions();
