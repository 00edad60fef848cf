// Builds small PE images byte by byte for the loader's tests, and a platform stand-in
// that records what the image logic asks of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "memmodule/ModuleHost.h"

namespace testimage {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint16_t v);
void Put32(Bytes& b, std::size_t at, std::uint32_t v);
[[nodiscard]] std::uint32_t Get32(const std::uint8_t* p);

struct Section {
  std::uint32_t virtualAddress = 0;
  std::uint32_t virtualSize = 0;
  Bytes data;                        // the file data; SizeOfRawData is its size
  std::uint32_t pointerToRawData = 0;  // 0: placed by Build after the headers
};

// A 32-bit image: DOS header, NT headers at lfanew, the section table, then the
// sections' file data, each at a 0x200 boundary.
struct Image {
  std::int32_t lfanew = 0x40;
  std::uint16_t characteristics = 0x2002;  // executable DLL
  std::uint32_t entry = 0;
  std::uint32_t imageBase = 0x10000000;
  std::uint32_t sectionAlignment = 0x1000;
  std::uint32_t sizeOfImage = 0x3000;
  std::uint32_t directories[16][2] = {};
  std::vector<Section> sections;

  void Directory(int index, std::uint32_t rva, std::uint32_t size) {
    directories[index][0] = rva;
    directories[index][1] = size;
  }
  [[nodiscard]] Bytes Build() const;
};

// Section contents written at RVAs relative to the section's start.
struct Writer {
  Bytes bytes;
  std::uint32_t sectionRva;
  explicit Writer(std::uint32_t rva, std::size_t size = 0x1000) : bytes(size), sectionRva(rva) {}
  void U16(std::uint32_t rva, std::uint16_t v) { Put16(bytes, rva - sectionRva, v); }
  void U32(std::uint32_t rva, std::uint32_t v) { Put32(bytes, rva - sectionRva, v); }
  void Str(std::uint32_t rva, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) bytes.at(rva - sectionRva + i) = static_cast<std::uint8_t>(s[i]);
    bytes.at(rva - sectionRva + s.size()) = 0;
  }
};

// The platform as the tests see it: regions in vectors at made-up 32-bit bases,
// libraries and routines as recorded names and invented addresses.
class FakeHost : public pe::ModuleHost {
 public:
  bool refuseAt = false;          // refuse every request for a particular address
  std::uint32_t maxSize = 64u << 20;
  std::set<std::string> missingLibraries;
  std::uint32_t entryResult = 1;
  std::function<std::uint32_t(const std::string&, const std::string&, std::uint32_t)> resolver;

  std::vector<std::string> librariesOpened;
  std::vector<std::string> procsAsked;  // "library!name" or "library!#ordinal"
  struct EntryCall {
    std::uint32_t entry, module, reason;
  };
  std::vector<EntryCall> entryCalls;
  std::vector<std::uint32_t> freed;
  int allocations = 0;

  pe::Region Allocate(std::uint32_t address, std::uint32_t size) override;
  bool Free(std::uint32_t base) override;
  pe::Region Find(std::uint32_t base) override;
  pe::LibraryHandle OpenLibrary(std::string_view name) override;
  std::uint32_t ProcByName(pe::LibraryHandle library, std::string_view name) override;
  std::uint32_t ProcByOrdinal(pe::LibraryHandle library, std::uint16_t ordinal) override;
  std::uint32_t CallResolver(std::uint32_t resolver, const char* library, const char* name,
                             std::uint32_t context) override;
  std::uint32_t CallEntry(std::uint32_t entry, std::uint32_t module, std::uint32_t reason) override;

  [[nodiscard]] std::uint8_t* At(std::uint32_t address);  // a byte of a live region
  [[nodiscard]] std::size_t LiveRegions() const { return regions_.size(); }

 private:
  std::map<std::uint32_t, Bytes> regions_;
  std::uint32_t next_ = 0x20000000;
};

}  // namespace testimage
