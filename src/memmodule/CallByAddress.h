// Calling code at an address with ten 32-bit arguments, whatever its convention.
#pragma once

#include <cstdint>

// Calls the routine at address with a1..a10 (a1 nearest the return address) and
// returns its 32-bit result. The stack pointer is restored from this routine's own
// frame afterwards, so the callee may take any number of the arguments and may or
// may not remove them itself. Windows (i686) only.
std::uint32_t CallByAddress(std::uint32_t address, std::uint32_t a1 = 0, std::uint32_t a2 = 0,
                            std::uint32_t a3 = 0, std::uint32_t a4 = 0, std::uint32_t a5 = 0,
                            std::uint32_t a6 = 0, std::uint32_t a7 = 0, std::uint32_t a8 = 0,
                            std::uint32_t a9 = 0, std::uint32_t a10 = 0);
