// The two blocks of constant data the program carries: the skin kit's DLL file and
// the skin, both byte for byte as the build took them.
#pragma once

#include <cstdint>
#include <span>

[[nodiscard]] std::span<const std::uint8_t> CarriedKitImage();
[[nodiscard]] std::span<const std::uint8_t> CarriedSkinData();
