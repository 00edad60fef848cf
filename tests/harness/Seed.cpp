// The replayable seed: from the environment, else the caller's.
#include "harness/Seed.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

unsigned RandomSeed(const char* what, unsigned fallback) {
  unsigned seed = fallback;
  // A variable that is set but empty counts as not set.
  if (const char* given = std::getenv("QUENLO_SEED"); given && *given) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(given, &end, 10);
    // The number must reach the string's end: "12x" stops at x and keeps the fallback.
    if (end && *end == '\0') {
      seed = static_cast<unsigned>(value);
    } else {
      std::printf("%s: QUENLO_SEED=%s is not a number; using the usual seed\n", what, given);
    }
  }
  std::printf("%s: random seed %u (QUENLO_SEED=%u replays it)\n", what, seed, seed);
  // Flushed at once, so the seed is not lost if the run crashes later.
  std::fflush(stdout);
  return seed;
}

}  // namespace testsupport
