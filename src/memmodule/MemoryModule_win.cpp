// MemoryModule's operations over the Windows loader platform.
#include "memmodule/MemoryModule.h"

#include "memmodule/ModuleLoader_win.h"
#include "memmodule/PeImage.h"

// Holds one image base, where 0 means no image, and passes the work to the pe functions with the
// system host. Load sets the base; the lookups return 0 while there is none. Each copy has its own
// base value, so an Unload through one does not clear the others.
MemoryModule::~MemoryModule() = default;

MemoryModule MemoryModule::Copy() const { return *this; }

bool MemoryModule::Load(std::span<const std::uint8_t> image, ImportResolver resolver, std::uint32_t context) {
  if (imageBase_ != 0) (void)Unload();
  const auto resolverAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(resolver));
  imageBase_ = pe::MapImage(SystemModuleHost(), image, resolverAddress, context);
  return imageBase_ != 0;
}

bool MemoryModule::Unload() {
  if (imageBase_ == 0) return true;
  // The base is kept when unmapping fails, so the object still reports the image as held.
  if (pe::UnmapImage(SystemModuleHost(), imageBase_)) imageBase_ = 0;
  return imageBase_ == 0;
}

std::uint32_t MemoryModule::GetProc(std::string_view name) const {
  if (imageBase_ == 0) return 0;
  return pe::FindExport(SystemModuleHost(), imageBase_, name);
}

std::uint32_t MemoryModule::GetEntryPoint() const {
  if (imageBase_ == 0) return 0;
  // Read from the mapped headers as they stand, signatures untested (an EXE too).
  const pe::Region region = SystemModuleHost().Find(imageBase_);
  const pe::ByteView view(region.bytes, region.size);
  const auto lfanew = view.U32(0x3C);
  if (!lfanew) return 0;
  // The entry point's offset lies 40 bytes behind the PE signature's start: 4 signature, 20 file
  // header, 16 into the optional header. The 64-bit sum cannot wrap.
  const auto entry = view.U32(std::uint64_t{*lfanew} + 40);
  return entry ? imageBase_ + *entry : 0;
}

std::uint32_t MemoryModule::GetHandle() const { return imageBase_; }
