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
  bool ok = false;  // false: not gzip data, cut short, damaged, or larger than the limit
};

// Inflates every gzip member in turn. A stream that ends before its last member's end,
// or is damaged anywhere, is refused whole: a part of a sitemap is no sitemap.
[[nodiscard]] GunzipResult Gunzip(std::string_view compressed, std::size_t limit = kMaxInflatedBytes);

// The first bytes a gzip stream inflates to, at most limit of them, from as much of the
// stream as is given (the start of a file will do); not ok when the bytes are no gzip
// data or damaged before that much came out.
[[nodiscard]] GunzipResult GunzipStart(std::string_view compressed, std::size_t limit);
