// The kit's skin format, version 1 (described in SKIN-FORMAT.md): reading and
// checking a skin's bytes. Plain C++ with no library calls, so the kit, which links
// no C runtime, and the tests share it.
#pragma once

#include <cstdint>

namespace skin {

// The colour slots of version 1, in file order; each a COLORREF (0x00BBGGRR).
enum Slot : std::uint32_t {
  kWindowBack,
  kWindowText,
  kButtonFace,
  kButtonHot,
  kButtonPressed,
  kButtonText,
  kButtonBorder,
  kEditBack,
  kEditText,
  kListBack,
  kListAltRow,
  kListText,
  kSelectionBack,
  kSelectionText,
  kHeaderBack,
  kHeaderText,
  kDialogBack,
  kDialogText,
  kSlotCount
};

inline constexpr std::uint8_t kSignature[4] = {'Q', 'S', 'K', 'N'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint32_t kHeadSize = 8;  // signature, version, colour count

// What SkinAttachRes answers; 0 is success.
enum Status : std::uint32_t {
  kOk = 0,
  kNoData = 1,
  kBadSignature = 2,
  kBadVersion = 3,
  kBadLayout = 4,
  kBadChecksum = 5,
  kBadColour = 6,
  kNoHook = 7,
};

struct Colours {
  std::uint32_t value[kSlotCount];
};

// CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320).
inline std::uint32_t Crc32(const std::uint8_t* data, std::uint32_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint32_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Checks every rule of the format before it writes anything to out.
inline Status ParseSkin(const std::uint8_t* data, std::uint32_t size, Colours& out) {
  if (!data || size < kHeadSize + 4) return kNoData;
  for (int i = 0; i < 4; ++i) {
    if (data[i] != kSignature[i]) return kBadSignature;
  }
  const std::uint32_t version = data[4] | (data[5] << 8);
  if (version != kVersion) return kBadVersion;
  const std::uint32_t count = data[6] | (data[7] << 8);
  if (count < kSlotCount || size != kHeadSize + 4 * count + 4) return kBadLayout;
  if (Crc32(data, size - 4) != Le32(data + size - 4)) return kBadChecksum;
  Colours read;
  for (std::uint32_t i = 0; i < kSlotCount; ++i) {
    read.value[i] = Le32(data + kHeadSize + 4 * i);
    if (read.value[i] > 0x00FFFFFFu) return kBadColour;
  }
  out = read;
  return kOk;
}

}  // namespace skin
