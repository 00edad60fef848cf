// Gzip-compressed sitemaps (.xml.gz, or any body with the gzip signature), inflated with zlib.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/Text.h"

// True when the bytes start with the gzip signature 0x1F 0x8B.
[[nodiscard]] bool LooksGzipped(std::string_view bytes);

// The largest inflated document taken: far above the sitemap protocol's 50 MB and
// still safely inside a 32-bit process.
inline constexpr std::size_t kMaxInflatedBytes = std::size_t{512} << 20;

struct GunzipResult {
  ByteBlock bytes;
  bool ok = false;  // false: not gzip data, corrupt from the start, or larger than the limit
};

// Inflates every gzip member in turn. A stream cut off or damaged after some output
// keeps what was inflated until then, as a cut-off download keeps its bytes.
[[nodiscard]] GunzipResult Gunzip(std::string_view compressed, std::size_t limit = kMaxInflatedBytes);
