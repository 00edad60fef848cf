// Reading the image format's header structures out of bounds-checked bytes.
#include "memmodule/PeFormat.h"

namespace pe {

// The structure readers first test that the whole fixed-size structure fits, which is why they can
// dereference every U16 and U32 result unchecked. They pick out fields by byte offset and leave
// signatures to the caller. ReadMappedHeaders chains two of them, taking the NT offset from the
// DOS header, and does insist on both signatures.
std::optional<DosHeader> ReadDosHeader(ByteView bytes) {
  if (!bytes.Fits(0, kDosHeaderSize)) return std::nullopt;
  DosHeader h;
  h.magic = *bytes.U16(0);
  h.lfanew = static_cast<std::int32_t>(*bytes.U32(0x3C));
  return h;
}

std::optional<NtHeaders> ReadNtHeaders(ByteView bytes, std::uint64_t offset) {
  if (!bytes.Fits(offset, kNtHeadersSize)) return std::nullopt;
  NtHeaders h;
  h.signature = *bytes.U32(offset);
  // Offsets count from the signature: the file header starts at 4 and the optional header at 24,
  // so the entry point at 40 is 16 bytes into the latter.
  h.numberOfSections = *bytes.U16(offset + 6);
  h.characteristics = *bytes.U16(offset + 22);
  h.addressOfEntryPoint = *bytes.U32(offset + 40);
  h.imageBase = *bytes.U32(offset + 52);
  h.sectionAlignment = *bytes.U32(offset + 56);
  h.sizeOfImage = *bytes.U32(offset + 80);
  // All sixteen entries are read; the last ends at 120 + 8 * 16 = 248, exactly the size tested
  // above.
  for (std::size_t i = 0; i < h.dataDirectory.size(); ++i) {
    h.dataDirectory[i].virtualAddress = *bytes.U32(offset + 120 + 8 * i);
    h.dataDirectory[i].size = *bytes.U32(offset + 124 + 8 * i);
  }
  return h;
}

std::optional<SectionHeader> ReadSectionHeader(ByteView bytes, std::uint64_t offset) {
  if (!bytes.Fits(offset, kSectionHeaderSize)) return std::nullopt;
  SectionHeader s;
  s.virtualSize = *bytes.U32(offset + 8);
  s.virtualAddress = *bytes.U32(offset + 12);
  s.sizeOfRawData = *bytes.U32(offset + 16);
  s.pointerToRawData = *bytes.U32(offset + 20);
  return s;
}

std::optional<ImportDescriptor> ReadImportDescriptor(ByteView bytes, std::uint64_t offset) {
  if (!bytes.Fits(offset, kImportDescriptorSize)) return std::nullopt;
  // The braces fill name and then firstThunk, so their order must follow the struct.
  return ImportDescriptor{*bytes.U32(offset + 12), *bytes.U32(offset + 16)};
}

std::optional<ExportDirectory> ReadExportDirectory(ByteView bytes, std::uint64_t offset) {
  if (!bytes.Fits(offset, kExportDirectorySize)) return std::nullopt;
  ExportDirectory d;
  d.base = *bytes.U32(offset + 16);
  d.numberOfFunctions = *bytes.U32(offset + 20);
  d.numberOfNames = *bytes.U32(offset + 24);
  d.addressOfFunctions = *bytes.U32(offset + 28);
  d.addressOfNames = *bytes.U32(offset + 32);
  d.addressOfNameOrdinals = *bytes.U32(offset + 36);
  return d;
}

std::optional<MappedHeaders> ReadMappedHeaders(ByteView image) {
  const auto dos = ReadDosHeader(image);
  // A negative lfanew is refused before the cast, which would turn it into a huge offset.
  if (!dos || dos->magic != kDosMagic || dos->lfanew < 0) return std::nullopt;
  const auto nt = ReadNtHeaders(image, static_cast<std::uint64_t>(dos->lfanew));
  if (!nt || nt->signature != kNtSignature) return std::nullopt;
  return MappedHeaders{*dos, *nt};
}

}  // namespace pe
