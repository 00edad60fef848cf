// Bytes from the system's cryptographic random source, declared without platform headers.
#pragma once

#include <span>

// Fills bytes; false when the system gave none (bytes are then left unspecified).
[[nodiscard]] bool FillSystemRandom(std::span<unsigned char> bytes);
