// The parts of the 32-bit PE/COFF image format the loader reads, as little-endian
// fields read through bounds-checked views (no platform headers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace pe {

inline constexpr std::uint16_t kDosMagic = 0x5A4D;          // "MZ"
inline constexpr std::uint32_t kNtSignature = 0x00004550;   // "PE\0\0"
inline constexpr std::uint16_t kFileExecutableImage = 0x0002;
inline constexpr std::uint16_t kFileDll = 0x2000;
inline constexpr std::uint32_t kDosHeaderSize = 64;
// Always the signature, the 20-byte file header and a 224-byte optional header.
inline constexpr std::uint32_t kNtHeadersSize = 248;
inline constexpr std::uint32_t kSectionHeaderSize = 40;
inline constexpr std::uint32_t kImportDescriptorSize = 20;
inline constexpr std::uint32_t kExportDirectorySize = 40;
inline constexpr std::uint32_t kRelocationHeadSize = 8;
inline constexpr std::uint32_t kOrdinalFlag = 0x80000000u;
inline constexpr unsigned kRelocAbsolute = 0;
inline constexpr unsigned kRelocHighLow = 3;
inline constexpr std::uint32_t kDllProcessDetach = 0;
inline constexpr std::uint32_t kDllProcessAttach = 1;

enum DirectoryIndex : std::size_t { kExportDirectory = 0, kImportDirectory = 1, kRelocationDirectory = 5 };

// A read-only window on bytes; every read says whether it fitted.
class ByteView {
 public:
  ByteView() = default;
  ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit ByteView(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] const std::uint8_t* data() const { return data_; }
  // True when [offset, offset + length) lies inside; computed without overflow.
  [[nodiscard]] bool Fits(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  [[nodiscard]] std::optional<std::uint16_t> U16(std::uint64_t offset) const {
    if (!Fits(offset, 2)) return std::nullopt;
    const std::uint8_t* p = data_ + offset;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  [[nodiscard]] std::optional<std::uint32_t> U32(std::uint64_t offset) const {
    if (!Fits(offset, 4)) return std::nullopt;
    const std::uint8_t* p = data_ + offset;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  // The NUL-terminated text at offset, without its terminator; nothing when the
  // terminator is not inside the view.
  [[nodiscard]] std::optional<std::string_view> CString(std::uint64_t offset) const {
    if (offset >= size_) return std::nullopt;
    const void* end = std::memchr(data_ + offset, 0, size_ - offset);
    if (!end) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(data_ + offset),
                            static_cast<const std::uint8_t*>(end) - (data_ + offset));
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Writes a little-endian 32-bit word; the caller has checked the bounds.
inline void StoreU32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

struct DosHeader {
  std::uint16_t magic = 0;
  std::int32_t lfanew = 0;
};

struct DataDirectory {
  std::uint32_t virtualAddress = 0;
  std::uint32_t size = 0;
};

struct NtHeaders {
  std::uint32_t signature = 0;
  std::uint16_t numberOfSections = 0;
  std::uint16_t characteristics = 0;
  std::uint32_t addressOfEntryPoint = 0;
  std::uint32_t imageBase = 0;
  std::uint32_t sectionAlignment = 0;
  std::uint32_t sizeOfImage = 0;
  std::array<DataDirectory, 16> dataDirectory{};
};

struct SectionHeader {
  std::uint32_t virtualSize = 0;
  std::uint32_t virtualAddress = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t pointerToRawData = 0;
};

struct ImportDescriptor {
  std::uint32_t name = 0;
  std::uint32_t firstThunk = 0;
};

struct ExportDirectory {
  std::uint32_t base = 0;
  std::uint32_t numberOfFunctions = 0;
  std::uint32_t numberOfNames = 0;
  std::uint32_t addressOfFunctions = 0;
  std::uint32_t addressOfNames = 0;
  std::uint32_t addressOfNameOrdinals = 0;
};

[[nodiscard]] std::optional<DosHeader> ReadDosHeader(ByteView bytes);
[[nodiscard]] std::optional<NtHeaders> ReadNtHeaders(ByteView bytes, std::uint64_t offset);
[[nodiscard]] std::optional<SectionHeader> ReadSectionHeader(ByteView bytes, std::uint64_t offset);
[[nodiscard]] std::optional<ImportDescriptor> ReadImportDescriptor(ByteView bytes, std::uint64_t offset);
[[nodiscard]] std::optional<ExportDirectory> ReadExportDirectory(ByteView bytes, std::uint64_t offset);

// The DOS and NT headers at the start of a mapped image when both signatures hold.
struct MappedHeaders {
  DosHeader dos;
  NtHeaders nt;
};
[[nodiscard]] std::optional<MappedHeaders> ReadMappedHeaders(ByteView image);

}  // namespace pe
