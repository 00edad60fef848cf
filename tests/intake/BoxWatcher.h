// The intake tests answer and read message boxes with the harness watcher.
#pragma once

#include "harness/MessageBoxWatcher.h"

namespace intaketest {
using BoxWatcher = testsupport::MessageBoxWatcher;
using SeenBox = testsupport::SeenMessageBox;
}  // namespace intaketest
