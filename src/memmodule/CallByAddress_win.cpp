// The call into mapped code: a few instructions of i686 assembly, since no C++
// construct lets a callee pop an unknown number of arguments.
#include "memmodule/CallByAddress.h"

// cdecl frame on entry: [esp] return, [esp+4] address, [esp+8 .. esp+44] a1..a10.
// After push ebp / mov ebp, esp: address at [ebp+8], a1 at [ebp+12], a10 at [ebp+48].
// ebx, esi and edi are saved too, so a callee that breaks the convention for them
// still leaves this caller whole.
asm(R"(
    .text
    .globl _QuenloCallByAddress
    .def _QuenloCallByAddress; .scl 2; .type 32; .endef
_QuenloCallByAddress:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl 48(%ebp)
    pushl 44(%ebp)
    pushl 40(%ebp)
    pushl 36(%ebp)
    pushl 32(%ebp)
    pushl 28(%ebp)
    pushl 24(%ebp)
    pushl 20(%ebp)
    pushl 16(%ebp)
    pushl 12(%ebp)
    movl 8(%ebp), %eax
    call *%eax
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

extern "C" std::uint32_t QuenloCallByAddress(std::uint32_t address, std::uint32_t a1, std::uint32_t a2,
                                             std::uint32_t a3, std::uint32_t a4, std::uint32_t a5,
                                             std::uint32_t a6, std::uint32_t a7, std::uint32_t a8,
                                             std::uint32_t a9, std::uint32_t a10);

std::uint32_t CallByAddress(std::uint32_t address, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                            std::uint32_t a4, std::uint32_t a5, std::uint32_t a6, std::uint32_t a7,
                            std::uint32_t a8, std::uint32_t a9, std::uint32_t a10) {
  if (address == 0) return 0;
  return QuenloCallByAddress(address, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
