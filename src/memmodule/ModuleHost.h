// What the image logic needs from the platform: memory regions, libraries and calls
// into code. Windows supplies one (ModuleLoader_win.cpp); tests supply their own.
#pragma once

#include <cstdint>
#include <string_view>

namespace pe {

// A region the image lives in: its bytes as this process sees them and the 32-bit
// address the image's own code sees (the same number on Windows).
struct Region {
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  std::uint32_t base = 0;
  explicit operator bool() const { return bytes != nullptr && base != 0; }
};

// A library handle as the platform gives it; 0 is none.
using LibraryHandle = std::uintptr_t;

class ModuleHost {
 public:
  virtual ~ModuleHost() = default;
  // Reserves and commits size zeroed bytes with read, write and execute access in one
  // request, at address when it is not 0 (and nowhere else then). Empty on failure.
  virtual Region Allocate(std::uint32_t address, std::uint32_t size) = 0;
  // Releases the whole region that starts at base.
  virtual bool Free(std::uint32_t base) = 0;
  // The region that Allocate handed out at base, whole; empty when there is none.
  virtual Region Find(std::uint32_t base) = 0;
  // name is NUL-terminated at name.size().
  virtual LibraryHandle OpenLibrary(std::string_view name) = 0;
  virtual std::uint32_t ProcByName(LibraryHandle library, std::string_view name) = 0;
  virtual std::uint32_t ProcByOrdinal(LibraryHandle library, std::uint16_t ordinal) = 0;
  // Calls an import resolver with the library's and the function's NUL-terminated names.
  virtual std::uint32_t CallResolver(std::uint32_t resolver, const char* library, const char* name,
                                     std::uint32_t context) = 0;
  // Calls an image's entry routine with (module, reason, 0).
  virtual std::uint32_t CallEntry(std::uint32_t entry, std::uint32_t module, std::uint32_t reason) = 0;
};

}  // namespace pe
