// Gzip-compressed sitemaps (.xml.gz, or any body with the gzip signature), inflated with zlib.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/Text.h"
#include "intake/SitemapLimits.h"

// True when the bytes start with the gzip signature 0x1F 0x8B.
[[nodiscard]] bool LooksGzipped(std::string_view bytes);

// Why an inflation gave nothing.
enum class GunzipFailure {
  kNone,
  kUnreadable,  // not gzip data, cut short or damaged
  kTooLarge,    // it inflates to more than the limit: inflating stopped there
  kNoMemory,    // no memory for the inflated document
};

struct GunzipResult {
  ByteBlock bytes;
  bool ok = false;  // false: see failure
  GunzipFailure failure = GunzipFailure::kUnreadable;
};

// Inflates every gzip member in turn. A stream that ends before its last member's end,
// or is damaged anywhere, is refused whole: a part of a sitemap is no sitemap. At most
// limit bytes are taken; the inflation stops as soon as the stream has given more. The
// memory held never passes the inflated size (at most the limit) and a chunk: the
// block for the document is taken once, of the size the stream ends with.
[[nodiscard]] GunzipResult Gunzip(std::string_view compressed, std::size_t limit = kSitemapMaxBytes);

// The first bytes a gzip stream inflates to, at most limit of them, from as much of the
// stream as is given (the start of a file will do); not ok when the bytes are no gzip
// data or damaged before that much came out.
[[nodiscard]] GunzipResult GunzipStart(std::string_view compressed, std::size_t limit);
