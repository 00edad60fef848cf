// The PNG writer (see PngImage.h): a signature, IHDR, one IDAT of the zlib-compressed
// rows (each led by filter byte 0) and IEND, each chunk with its CRC-32.
#include "harness/PngImage.h"

#include <zlib.h>

#include <vector>

namespace testsupport {

namespace {

// Most significant byte first, as PNG stores its integers: 640 (0x280) is appended as 00 00 02 80.
void Append32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts only the data, while the CRC covers the type and the data, so typeAt is taken
// after the length is written.
void AppendChunk(std::string& out, const char (&type)[5], std::string_view data) {
  Append32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.append(type, 4);
  out.append(data);
  // Taken only after both appends, which may move the string's buffer.
  const auto* checked = reinterpret_cast<const Bytef*>(out.data() + typeAt);
  Append32(out, static_cast<std::uint32_t>(::crc32(0L, checked, static_cast<uInt>(out.size() - typeAt))));
}

}  // namespace

std::string PngOfRgb(int width, int height, std::span<const std::uint8_t> rgb) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  // The row copies below rely on this exact match: a 2 x 2 picture needs 12 bytes, and raw then
  // holds 14 with the filter bytes.
  if (rgb.size() != row * static_cast<std::size_t>(height)) return {};
  std::vector<std::uint8_t> raw;
  raw.reserve((row + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    const auto begin = rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
    raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
  }
  // The worst-case size going in; compress2 replaces it with the real one, to which packed is cut
  // before its length is written.
  uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (::compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_SPEED) != Z_OK) {
    return {};
  }
  packed.resize(packedSize);

  std::string header;
  Append32(header, static_cast<std::uint32_t>(width));
  Append32(header, static_cast<std::uint32_t>(height));
  // The explicit length keeps the zero bytes, at which a plain C string would end; IHDR comes to 4
  // + 4 + 5 = 13 bytes.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filter 0, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace testsupport
