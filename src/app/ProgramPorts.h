// The worker's ports as the program has them: the URL list, the endpoint box, the
// HTTP client, the charset conversions and the success log.
#pragma once

#include "submit/SubmissionWorker.h"

[[nodiscard]] SubmissionPorts& ProgramPorts();
