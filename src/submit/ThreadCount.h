// How many workers a batch runs: the `threads` setting, 1 to 16, 4 when missing or bad.
#pragma once

#include <string_view>

inline constexpr int kDefaultThreads = 4;
inline constexpr int kMinThreads = 1;
inline constexpr int kMaxThreads = 16;

// Decimal digits (blanks around them allowed) giving 1 to 16; anything else gives 4.
[[nodiscard]] int ParseThreadCount(std::string_view value);
