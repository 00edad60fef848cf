// The system's cryptographic random source: BCryptGenRandom with the system's preferred
// generator (no algorithm handle to open or keep).
#include <windows.h>
#include <bcrypt.h>

#include <climits>

#include "base/SystemRandom.h"

bool FillSystemRandom(std::span<unsigned char> bytes) {
  if (bytes.size() > ULONG_MAX) return false;
  const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  return status >= 0;
}
