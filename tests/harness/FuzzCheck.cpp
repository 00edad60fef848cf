/*
 * Writes the failed check to unbuffered standard error before aborting, so the message survives.
 */
#include "harness/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace fuzzcheck
