// Keeping a process to one processor, so that its threads take turns instead of running
// at once. Wine 8.0's Schannel keeps its credential and context handles in a table that
// it changes without a lock: two threads of one process that open TLS connections at
// the same moment can be handed the same handle, and the handshake fails (in a program
// under test, "711 发送请求失败!" in a row that should have passed). Shown without our
// code by tests/harness/wine-tls; later Wine versions lock the table. The threads'
// requests still overlap in time, as they wait on the network.
#pragma once

#include <windows.h>

namespace testsupport {

// One processor of this process's set, a different one for different seeds; 0 when the
// set cannot be read.
inline DWORD_PTR OneProcessorOfMine(DWORD seed) {
  DWORD_PTR mine = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &mine, &system) || mine == 0) return 0;
  DWORD count = 0;
  for (DWORD_PTR bits = mine; bits; bits &= bits - 1) ++count;
  DWORD pick = seed % count;
  for (DWORD_PTR bits = mine; bits; bits &= bits - 1) {
    if (pick-- == 0) return bits & ~(bits - 1);
  }
  return 0;
}

// This process on one processor for the object's life.
class OneProcessorScope {
 public:
  OneProcessorScope() {
    DWORD_PTR system = 0;
    const DWORD_PTR one = OneProcessorOfMine(::GetCurrentProcessId());
    held_ = one && ::GetProcessAffinityMask(::GetCurrentProcess(), &was_, &system) &&
            ::SetProcessAffinityMask(::GetCurrentProcess(), one);
  }
  ~OneProcessorScope() {
    if (held_) ::SetProcessAffinityMask(::GetCurrentProcess(), was_);
  }
  OneProcessorScope(const OneProcessorScope&) = delete;
  OneProcessorScope& operator=(const OneProcessorScope&) = delete;

 private:
  DWORD_PTR was_ = 0;
  bool held_ = false;
};

}  // namespace testsupport
