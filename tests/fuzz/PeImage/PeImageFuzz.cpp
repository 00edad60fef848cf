// The image logic over arbitrary bytes and the tests' recording platform: mapping,
// relocation, import binding, export lookup and listing, unmapping. The platform's
// regions are vectors of exactly their size and the image an exact copy, so the
// sanitizer sees any access outside either. A failed mapping leaves no region.
#include <cstdint>
#include <string>
#include <vector>

#include "harness/FuzzCheck.h"
#include "memmodule/ImageBuilder.h"
#include "memmodule/PeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> image(data, data + size);
  testimage::FakeHost host;
  host.maxSize = 4u << 20;  // the regions are real allocations here
  // The input's length picks the paths that do not depend on its bytes: every other
  // image is put elsewhere than it asks and relocated, every third one's entry
  // routine refuses the attach.
  host.refuseAt = size % 2 == 1;
  host.entryResult = size % 3 == 0 ? 0 : 1;
  // Every other import comes from the resolver, the rest from the libraries.
  host.resolver = [](const std::string&, const std::string& name, std::uint32_t) {
    return name.size() % 2 ? 0u : 0x60000000u + static_cast<std::uint32_t>(name.size());
  };
  const std::uint32_t base = pe::MapImage(host, image, 1, 0);
  if (base == 0) {
    FUZZ_CHECK(host.LiveRegions() == 0);
    return 0;
  }
  FUZZ_CHECK(host.LiveRegions() == 1);
  const pe::Region region = host.Find(base);
  for (const pe::ExportEntry& entry : pe::ListExports(region)) {
    if (!entry.name.empty()) (void)pe::FindExport(host, base, entry.name);
    (void)pe::FindExport(host, base, std::to_string(entry.ordinal));
  }
  (void)pe::FindExport(host, base, "FxEntry");
  (void)pe::FindExport(host, base, "1");
  // Unmapping refuses an image whose relocated headers lost their signatures; its
  // region is then released as the loader's caller would.
  if (!pe::UnmapImage(host, base)) FUZZ_CHECK(pe::ReleaseImage(host, base));
  FUZZ_CHECK(host.LiveRegions() == 0);
  return 0;
}
