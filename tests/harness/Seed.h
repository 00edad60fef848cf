// The seed of a run's random choices, always printed, so that any run can be replayed.
#pragma once

namespace testsupport {

// QUENLO_SEED when it is set (a run being replayed), else fallback. Prints
// "<what>: random seed N (QUENLO_SEED=N replays it)" either way.
[[nodiscard]] unsigned RandomSeed(const char* what, unsigned fallback);

}  // namespace testsupport
