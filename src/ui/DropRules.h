// What a drop over the window does: the effect chosen from the keys and the source's
// allowed effects.
#pragma once

#include <cstdint>

namespace drop {

// The values of the platform's drop effects and key-state bits, so that the rules
// stay plain C++.
inline constexpr std::uint32_t kEffectNone = 0;
inline constexpr std::uint32_t kEffectCopy = 1;
inline constexpr std::uint32_t kEffectMove = 2;
inline constexpr std::uint32_t kEffectLink = 4;
inline constexpr std::uint32_t kKeyShift = 0x4;
inline constexpr std::uint32_t kKeyControl = 0x8;

// The effect of an accepted drag from the key state and the effects the source allows.
[[nodiscard]] std::uint32_t ChooseEffect(std::uint32_t keyState, std::uint32_t allowed);

}  // namespace drop
