// Gzip inflation over arbitrary bytes, with the output cap. The input's first byte
// picks a small cap so that the cap's edge is reached often: a result never exceeds
// its cap, a refused one holds nothing, and under the cap the result is the same as
// without it. The start alone (what a dropped file is told by) is always a beginning of
// the whole stream's result.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "harness/FuzzCheck.h"
#include "intake/SitemapGunzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t smallCap = std::size_t{data[0]} * 64 + 1;
  const std::string_view compressed(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr std::size_t kLargeCap = std::size_t{4} << 20;

  const GunzipResult large = Gunzip(compressed, kLargeCap);
  FUZZ_CHECK(large.bytes.size() <= kLargeCap);
  if (!large.ok) FUZZ_CHECK(large.bytes.empty());
  if (!LooksGzipped(compressed)) FUZZ_CHECK(!large.ok);

  const GunzipResult small = Gunzip(compressed, smallCap);
  FUZZ_CHECK(small.bytes.size() <= smallCap);
  if (!small.ok) FUZZ_CHECK(small.bytes.empty());
  if (large.ok && large.bytes.size() < smallCap) {
    FUZZ_CHECK(small.ok);
    FUZZ_CHECK(small.bytes == large.bytes);
  }

  const GunzipResult start = GunzipStart(compressed, smallCap);
  FUZZ_CHECK(start.bytes.size() <= smallCap);
  if (!start.ok) FUZZ_CHECK(start.bytes.empty());
  if (large.ok) {
    FUZZ_CHECK(start.ok);
    FUZZ_CHECK(start.bytes.size() <= large.bytes.size());
    FUZZ_CHECK(std::equal(start.bytes.begin(), start.bytes.end(), large.bytes.begin()));
  }
  return 0;
}
