// The carried blocks of quenlo_brokenkit.exe: the kit's DLL cut short after its
// headers, so that it fails to map, and the real skin. They stand in for the
// program's own (the linker then takes nothing of CarriedKit_win.cpp).
#include "memmodule/CarriedKit.h"

asm(".section .rdata,\"dr\"\n"
    ".balign 16\n"
    "_brokenKitImage:\n"
    ".incbin \"" QUENLO_SKINKIT_DLL "\", 0, 1024\n"
    "_brokenKitImageEnd:\n"
    ".balign 16\n"
    "_brokenSkinData:\n"
    ".incbin \"" QUENLO_SKIN_FILE "\"\n"
    "_brokenSkinDataEnd:\n"
    ".text\n");

extern "C" const std::uint8_t brokenKitImage[];
extern "C" const std::uint8_t brokenKitImageEnd[];
extern "C" const std::uint8_t brokenSkinData[];
extern "C" const std::uint8_t brokenSkinDataEnd[];

std::span<const std::uint8_t> CarriedKitImage() { return {brokenKitImage, brokenKitImageEnd}; }

std::span<const std::uint8_t> CarriedSkinData() { return {brokenSkinData, brokenSkinDataEnd}; }
