// The services the program's batches run over: a kept-alive WinHTTP session per worker
// and the platform's code-page conversions. Declared without platform headers.
#pragma once

#include <chrono>
#include <memory>

#include "submit/BatchEngine.h"

// The longest one request to the services can take: its four phases (name, connection,
// sending, answer) with their time-outs of 30 seconds each.
inline constexpr std::chrono::milliseconds kRequestTimeLimit{4 * 30 * 1000};

[[nodiscard]] std::unique_ptr<BatchServices> MakeProgramServices();
