// A picture written as a PNG file's bytes, so that a test can leave what it saw where a
// person can open it (the window cases' captures in the build folder).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace testsupport {

// The PNG (8-bit RGB, no interlace) of a width x height picture given as rows of
// width RGB triples, top row first; empty when the sizes and the bytes do not agree.
[[nodiscard]] std::string PngOfRgb(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace testsupport
