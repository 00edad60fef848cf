// The checks a fuzz harness makes beyond the sanitizers' own: a broken expectation
// about the code under test stops the run with the condition's text, as a crash would.
#pragma once

namespace fuzzcheck {
[[noreturn]] void Fail(const char* condition, const char* file, int line);
}  // namespace fuzzcheck

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::fuzzcheck::Fail(#condition, __FILE__, __LINE__))
