// The skin kit's DLL and the default skin, assembled into the program's read-only
// data from the files the build names (the build recompiles this file when they change).
#include "memmodule/CarriedKit.h"

#if !defined(QUENLO_SKINKIT_DLL) || !defined(QUENLO_SKIN_FILE)
#error "the build names the kit's DLL and skin file"
#endif

asm(".section .rdata,\"dr\"\n"
    ".balign 16\n"
    "_quenloKitImage:\n"
    ".incbin \"" QUENLO_SKINKIT_DLL "\"\n"
    "_quenloKitImageEnd:\n"
    ".balign 16\n"
    "_quenloSkinData:\n"
    ".incbin \"" QUENLO_SKIN_FILE "\"\n"
    "_quenloSkinDataEnd:\n"
    ".text\n");

extern "C" const std::uint8_t quenloKitImage[];
extern "C" const std::uint8_t quenloKitImageEnd[];
extern "C" const std::uint8_t quenloSkinData[];
extern "C" const std::uint8_t quenloSkinDataEnd[];

std::span<const std::uint8_t> CarriedKitImage() { return {quenloKitImage, quenloKitImageEnd}; }

std::span<const std::uint8_t> CarriedSkinData() { return {quenloSkinData, quenloSkinDataEnd}; }
