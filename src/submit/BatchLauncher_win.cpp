// Batch launcher placeholder.
#include "submit/BatchLauncher.h"

void BatchLauncher() {}
