// A text packed as a gzip file, as a server or a disk holds a sitemap.xml.gz, for the
// cases that feed one to the sitemap's reading.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace intaketest {

// level: zlib's, 1 (fastest) to 9.
inline std::string Gzip(std::string_view data, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace intaketest
