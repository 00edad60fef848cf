// The in-memory DLL loader object: one image base, and the operations that map,
// unmap and look into the image held there.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Supplies an import's address itself: (library file name, function name or the
// ordinal in decimal, context) -> address, or 0 to leave the import to the library.
// Called through CallByAddress, so cdecl and stdcall routines both serve.
using ImportResolver = std::uint32_t (*)(const char* library, const char* name, std::uint32_t context);

class MemoryModule {
 public:
  MemoryModule() = default;
  // A copy refers to the same mapping.
  MemoryModule(const MemoryModule&) = default;
  MemoryModule& operator=(const MemoryModule&) = default;

  // Does nothing: an image still held stays mapped until the process ends.
  virtual ~MemoryModule();
  [[nodiscard]] virtual MemoryModule Copy() const;
  // Maps image (a whole DLL or EXE file); an image held before is unloaded first.
  // True when the object holds an image afterwards.
  virtual bool Load(std::span<const std::uint8_t> image, ImportResolver resolver = nullptr,
                    std::uint32_t context = 0);
  // True when the object holds no image afterwards.
  virtual bool Unload();
  // The routine's address by name or by decimal ordinal; 0 when none.
  [[nodiscard]] virtual std::uint32_t GetProc(std::string_view name) const;
  [[nodiscard]] virtual std::uint32_t GetEntryPoint() const;
  [[nodiscard]] virtual std::uint32_t GetHandle() const;

 private:
  std::uint32_t imageBase_ = 0;
};
