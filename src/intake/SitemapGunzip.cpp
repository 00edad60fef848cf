// zlib inflation of gzip members for sitemap bodies: into one block of the document's own
// size, told by the stream's trailer or, where that does not hold, by a first pass that
// only counts.
#include "intake/SitemapGunzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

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

enum class Inflated {
  kWhole,    // every member ended, within the room
  kBroken,   // damaged, or the input ended before the last member did
  kNoRoom,   // the stream gives more than the room
};

struct InflateRun {
  Inflated how = Inflated::kBroken;
  std::size_t size = 0;
};

// The piece a counting pass inflates at a time.
constexpr std::size_t kCountChunk = std::size_t{256} << 10;

// Inflates every member into out[0, room), or, with out null, counts what they give
// through a scratch chunk; stops as soon as more than room has come out.
InflateRun InflateInto(std::string_view compressed, std::uint8_t* out, std::size_t room) {
  InflateRun run;
  InflateStream stream;
  if (!stream.open) return run;
  z_stream& z = stream.z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  // Where the output goes when not into the caller's block: the counting pass's chunk,
  // or, once the block is full, one byte that tells a stream that gives more.
  ByteBlock scratch(out ? 1 : kCountChunk);
  for (;;) {
    const bool intoBlock = out && run.size < room;
    const std::size_t space = intoBlock ? room - run.size : scratch.size();
    z.next_out = intoBlock ? out + run.size : scratch.data();
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(space, std::numeric_limits<uInt>::max()));
    const uInt offered = z.avail_out;
    const int rc = inflate(&z, Z_NO_FLUSH);
    run.size += offered - z.avail_out;
    if (run.size > room) {
      run.how = Inflated::kNoRoom;
      return run;
    }
    if (rc == Z_STREAM_END) {
      // Another member may follow (files joined with cat are valid gzip).
      if (z.avail_in >= 2 && z.next_in[0] == 0x1F && z.next_in[1] == 0x8B && inflateReset(&z) == Z_OK) continue;
      run.how = Inflated::kWhole;
      return run;
    }
    if (rc == Z_OK) continue;
    // The input ended early (a cut download) or is damaged: a part of the document
    // would pass for the whole site's list, so nothing of it is taken.
    run.how = Inflated::kBroken;
    return run;
  }
}

// The inflated size the last member's trailer states (modulo 2^32); 0 when there is none.
std::size_t TrailerSize(std::string_view compressed) {
  if (compressed.size() < 18) return 0;
  const auto* end = reinterpret_cast<const std::uint8_t*>(compressed.data() + compressed.size());
  return static_cast<std::size_t>(end[-4]) | static_cast<std::size_t>(end[-3]) << 8 |
         static_cast<std::size_t>(end[-2]) << 16 | static_cast<std::size_t>(end[-1]) << 24;
}

GunzipResult Failed(GunzipFailure failure) {
  GunzipResult result;
  result.failure = failure;
  return result;
}

GunzipResult Taken(ByteBlock bytes) {
  GunzipResult result;
  result.bytes = std::move(bytes);
  result.ok = true;
  result.failure = GunzipFailure::kNone;
  return result;
}

GunzipResult FailedRun(Inflated how) {
  return Failed(how == Inflated::kNoRoom ? GunzipFailure::kTooLarge : GunzipFailure::kUnreadable);
}

}  // namespace

bool LooksGzipped(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B'; }

GunzipResult Gunzip(std::string_view compressed, std::size_t limit) {
  if (!LooksGzipped(compressed)) return Failed(GunzipFailure::kUnreadable);
  try {
    // One member, as most .xml.gz files are, states its size in its trailer: the block
    // is taken at that size and filled in one pass.
    const std::size_t stated = TrailerSize(compressed);
    if (stated > 0 && stated <= limit) {
      ByteBlock bytes(stated);
      const InflateRun run = InflateInto(compressed, bytes.data(), stated);
      if (run.how == Inflated::kWhole) {
        bytes.resize(run.size);
        return Taken(std::move(bytes));
      }
      if (run.how == Inflated::kBroken) return Failed(GunzipFailure::kUnreadable);
      // Joined members, or a trailer that does not tell: counted first, below.
    }
    const InflateRun counted = InflateInto(compressed, nullptr, limit);
    if (counted.how != Inflated::kWhole) return FailedRun(counted.how);
    ByteBlock bytes(counted.size);
    const InflateRun filled = InflateInto(compressed, bytes.data(), counted.size);
    if (filled.how != Inflated::kWhole || filled.size != counted.size) return FailedRun(filled.how);
    return Taken(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return Failed(GunzipFailure::kNoMemory);
  } catch (...) {
    return Failed(GunzipFailure::kUnreadable);
  }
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
    if (!result.ok) {
      result.bytes.clear();
    } else {
      result.failure = GunzipFailure::kNone;
    }
  } catch (const std::bad_alloc&) {
    return Failed(GunzipFailure::kNoMemory);
  } catch (...) {
    return GunzipResult{};
  }
  return result;
}
