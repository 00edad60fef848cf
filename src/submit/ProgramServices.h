// The services the program's batches run over: a kept-alive POST session per worker
// (the network floor's PostSession) and the program's encodings. Declared without
// platform headers.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "submit/BatchEngine.h"

// The validator and the push endpoint answer in a few hundred bytes (a validator's list
// of errors in a few kilobytes). An answer past kAnswerLimitBytes is none of theirs: it
// is not read on, so neither the memory nor a cell of the list fills up with it, and the
// row shows the read failure. One request to them ends within kRequestDeadline as a
// whole, however slowly the bytes come; a phase in which nothing comes (the name, the
// connection, the sending, the answer, a read of the body) fails it after
// kSilentPhaseLimit already.
inline constexpr std::size_t kAnswerLimitBytes = std::size_t{1} << 20;
inline constexpr std::chrono::seconds kRequestDeadline{60};
inline constexpr std::chrono::seconds kSilentPhaseLimit{30};

[[nodiscard]] std::unique_ptr<SubmitServices> MakeProgramServices();
