// Calling code at an address with ten 32-bit arguments, whatever its convention.
#pragma once

#include <cstdint>

// The 32-bit address of p, as the routines called here and the mapped images see it.
[[nodiscard]] inline std::uint32_t AddressOf(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Calls the routine at address with a1..a10 (a1 nearest the return address) and
// returns its 32-bit result. The stack pointer is restored from this routine's own
// frame afterwards, so the callee may take any number of the arguments and may or
// may not remove them itself. Windows (i686) only.
std::uint32_t CallByAddress(std::uint32_t address, std::uint32_t a1 = 0, std::uint32_t a2 = 0,
                            std::uint32_t a3 = 0, std::uint32_t a4 = 0, std::uint32_t a5 = 0,
                            std::uint32_t a6 = 0, std::uint32_t a7 = 0, std::uint32_t a8 = 0,
                            std::uint32_t a9 = 0, std::uint32_t a10 = 0);
