// The services the program's batches run over: a kept-alive WinHTTP session per worker
// and the platform's code-page conversions. Declared without platform headers.
#pragma once

#include <chrono>
#include <memory>

#include "submit/BatchEngine.h"

// The validator and the push endpoint answer in a few hundred bytes (a validator's list
// of errors in a few kilobytes). One request to them ends within kRequestDeadline as a
// whole, however slowly the bytes come; a phase in which nothing comes (the name, the
// connection, the sending, the answer, a read of the body) fails it after
// kSilentPhaseLimit already.
inline constexpr std::chrono::seconds kRequestDeadline{60};
inline constexpr std::chrono::seconds kSilentPhaseLimit{30};

[[nodiscard]] std::unique_ptr<BatchServices> MakeProgramServices();
