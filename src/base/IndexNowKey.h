// The IndexNow key's rules: 8 to 128 characters of a-z, A-Z, 0-9 and "-". The key names
// the file a site puts at its root ({key}.txt) to prove it owns the key, so the window's
// dialog, the settings and the console program all hold a key to the same rule, and
// judge a key file the same way.
#pragma once

#include <span>
#include <string_view>

#include "base/Text.h"

inline constexpr std::size_t kIndexNowKeyMinLength = 8;
inline constexpr std::size_t kIndexNowKeyMaxLength = 128;
// How long a key the program makes is.
inline constexpr std::size_t kIndexNowGeneratedKeyLength = 32;

// The rule in words, for a key that breaks it.
inline constexpr std::string_view kIndexNowKeyRule = "IndexNow 密钥须为 8 到 128 个字符，只能包含 a-z、A-Z、0-9 和 \"-\"。";

[[nodiscard]] bool IsIndexNowKey(std::string_view key);

// Whether a key file's bytes hold exactly the key: a UTF-8 byte order mark and white
// space (spaces, tabs, line ends) around it are allowed, nothing else. The batch's check
// before it submits and the settings dialog's "验证" both judge a key file by it.
[[nodiscard]] bool KeyFileHoldsKey(std::string_view file, std::string_view key);

// A key of kIndexNowGeneratedKeyLength characters of the allowed set made from random
// bytes (one character each; the caller takes them from the system's cryptographic
// source). Bytes are taken by rejection so that each character is equally likely:
// empty when `random` runs out first.
[[nodiscard]] Text IndexNowKeyFromRandom(std::span<const unsigned char> random);
