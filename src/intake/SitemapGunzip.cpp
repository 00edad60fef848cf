// zlib inflation of gzip members for sitemap bodies.
#include "intake/SitemapGunzip.h"

#include <zlib.h>

#include <memory>

namespace {

struct InflateStream {
  z_stream z{};
  bool open = false;
  InflateStream() { open = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK; }
  ~InflateStream() {
    if (open) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

}  // namespace

bool LooksGzipped(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B'; }

GunzipResult Gunzip(std::string_view compressed, std::size_t limit) {
  GunzipResult result;
  if (!LooksGzipped(compressed)) return result;
  try {
    InflateStream stream;
    if (!stream.open) return result;
    z_stream& z = stream.z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    ByteBlock& out = result.bytes;
    out.reserve(std::min(limit, compressed.size() * 4 + 4096));
    constexpr std::size_t kStep = 1 << 20;
    bool ended = false;
    for (;;) {
      if (out.size() >= limit) return GunzipResult{};
      const std::size_t before = out.size();
      out.resize(before + std::min(kStep, limit - before));
      z.next_out = out.data() + before;
      z.avail_out = static_cast<uInt>(out.size() - before);
      const int rc = inflate(&z, Z_NO_FLUSH);
      out.resize(out.size() - z.avail_out);
      if (rc == Z_STREAM_END) {
        // Another member may follow (files joined with cat are valid gzip).
        if (z.avail_in >= 2 && z.next_in[0] == 0x1F && z.next_in[1] == 0x8B && inflateReset(&z) == Z_OK) continue;
        ended = true;
        break;
      }
      if (rc == Z_OK) continue;
      // The input ended early (a cut download) or is damaged: a part of the document
      // would pass for the whole site's list, so nothing of it is taken.
      return GunzipResult{};
    }
    result.ok = ended;
  } catch (...) {
    return GunzipResult{};
  }
  return result;
}

GunzipResult GunzipStart(std::string_view compressed, std::size_t limit) {
  GunzipResult result;
  if (!LooksGzipped(compressed) || limit == 0) return result;
  try {
    InflateStream stream;
    if (!stream.open) return result;
    z_stream& z = stream.z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    result.bytes.resize(limit);
    z.next_out = result.bytes.data();
    z.avail_out = static_cast<uInt>(limit);
    // One call inflates all it can: it stops when the output is full or the input runs out.
    const int rc = inflate(&z, Z_SYNC_FLUSH);
    result.bytes.resize(limit - z.avail_out);
    result.ok = rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
    if (!result.ok) result.bytes.clear();
  } catch (...) {
    return GunzipResult{};
  }
  return result;
}
