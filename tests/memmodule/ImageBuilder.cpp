// Small PE images built byte by byte, and the recording platform stand-in.
#include "ImageBuilder.h"

#include <algorithm>

namespace testimage {

// Writes little-endian, so 0x5A4D lands as the bytes 4D 5A; a write past the end grows the buffer
// and zero-fills the gap.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Get32(const std::uint8_t* p) {
  // The top byte is widened before its shift because 0x80 or more shifted by 24 would not fit a
  // signed int; the caller must have four readable bytes at p.
  return static_cast<std::uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

Bytes Image::Build() const {
  const std::size_t nt = static_cast<std::size_t>(lfanew);
  // 248 is the 4-byte signature, the 20-byte file header and the 224-byte optional header; each
  // section header adds 40. With lfanew 0x40 and one section the headers end at 0x160.
  const std::size_t headersEnd = nt + 248 + 40 * sections.size();
  Bytes b(std::max<std::size_t>(headersEnd, 64), 0);
  Put16(b, 0, 0x5A4D);
  Put32(b, 0x3C, static_cast<std::uint32_t>(lfanew));
  Put32(b, nt, 0x00004550);
  Put16(b, nt + 4, 0x014C);
  Put16(b, nt + 6, static_cast<std::uint16_t>(sections.size()));
  Put16(b, nt + 20, 224);
  Put16(b, nt + 22, characteristics);
  Put16(b, nt + 24, 0x010B);
  Put32(b, nt + 40, entry);
  Put32(b, nt + 52, imageBase);
  Put32(b, nt + 56, sectionAlignment);
  Put32(b, nt + 60, 0x200);
  Put32(b, nt + 80, sizeOfImage);
  Put32(b, nt + 84, static_cast<std::uint32_t>(headersEnd));
  Put32(b, nt + 116, 16);
  for (int i = 0; i < 16; ++i) {
    Put32(b, nt + 120 + 8 * i, directories[i][0]);
    Put32(b, nt + 124 + 8 * i, directories[i][1]);
  }
  // Rounds up to the file alignment written above: headers ending at 0x160 put the first data at
  // 0x200.
  std::size_t raw = (headersEnd + 0x1FF) / 0x200 * 0x200;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    const std::size_t at = nt + 248 + 40 * i;
    // A pointer set by the test wins and leaves raw where it was, so a later section placed
    // automatically takes no account of it.
    const std::uint32_t pointer = s.pointerToRawData ? s.pointerToRawData : static_cast<std::uint32_t>(raw);
    b[at] = '.';
    b[at + 1] = static_cast<std::uint8_t>('a' + i);
    Put32(b, at + 8, s.virtualSize);
    Put32(b, at + 12, s.virtualAddress);
    Put32(b, at + 16, static_cast<std::uint32_t>(s.data.size()));
    Put32(b, at + 20, s.data.empty() ? 0 : pointer);
    if (!s.data.empty()) {
      if (b.size() < pointer + s.data.size()) b.resize(pointer + s.data.size());
      std::copy(s.data.begin(), s.data.end(), b.begin() + pointer);
      if (!s.pointerToRawData) raw = (pointer + s.data.size() + 0x1FF) / 0x200 * 0x200;
    }
  }
  return b;
}

pe::Region FakeHost::Allocate(std::uint32_t address, std::uint32_t size) {
  if (size > maxSize) return {};
  // A requested address is refused only when refuseAt is set or a live region has that exact base;
  // address 0 lets the host choose, giving 0x20000000, then 0x21000000.
  if (address != 0 && (refuseAt || regions_.count(address))) return {};
  const std::uint32_t base = address ? address : next_;
  if (!address) next_ += 0x01000000;
  ++allocations;
  Bytes& bytes = regions_[base];
  bytes.assign(size, 0);
  return {bytes.data(), size, base};
}

bool FakeHost::Free(std::uint32_t base) {
  // Recorded before the lookup, so freeing an unknown base or the same one twice still shows in
  // the list, with false returned.
  freed.push_back(base);
  return regions_.erase(base) == 1;
}

pe::Region FakeHost::Find(std::uint32_t base) {
  const auto it = regions_.find(base);
  if (it == regions_.end()) return {};
  return {it->second.data(), static_cast<std::uint32_t>(it->second.size()), base};
}

pe::LibraryHandle FakeHost::OpenLibrary(std::string_view name) {
  // A missing library is recorded too, so a handle is always its 1-based position in this list; 0
  // is left to mean failure.
  librariesOpened.emplace_back(name);
  if (missingLibraries.count(std::string(name))) return 0;
  return librariesOpened.size();
}

std::uint32_t FakeHost::ProcByName(pe::LibraryHandle library, std::string_view name) {
  procsAsked.push_back(librariesOpened.at(library - 1) + "!" + std::string(name));
  // The address comes from the count of requests by name and ordinal together: the first gets
  // 0x70000001, the second 0x70000002, so each import slot can be matched to its request.
  return 0x70000000u + static_cast<std::uint32_t>(procsAsked.size());
}

std::uint32_t FakeHost::ProcByOrdinal(pe::LibraryHandle library, std::uint16_t ordinal) {
  procsAsked.push_back(librariesOpened.at(library - 1) + "!#" + std::to_string(ordinal));
  return 0x70000000u + static_cast<std::uint32_t>(procsAsked.size());
}

std::uint32_t FakeHost::CallResolver(std::uint32_t, const char* library, const char* name, std::uint32_t context) {
  return resolver ? resolver(library, name, context) : 0;
}

std::uint32_t FakeHost::CallEntry(std::uint32_t entry, std::uint32_t module, std::uint32_t reason) {
  entryCalls.push_back({entry, module, reason});
  return entryResult;
}

std::uint8_t* FakeHost::At(std::uint32_t address) {
  for (auto& [base, bytes] : regions_) {
    // Subtracting the base first avoids overflow near the top of the address space. For a region
    // of 0x3000 bytes at 0x20000000, 0x20002FFF is found and 0x20003000 gives null.
    if (address >= base && address - base < bytes.size()) return bytes.data() + (address - base);
  }
  return nullptr;
}

}  // namespace testimage
