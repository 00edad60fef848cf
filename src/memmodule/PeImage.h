// The loader's image logic over a byte region: mapping, relocation, import binding,
// entry notification, unmapping and export lookup. Pure C++; the platform comes in
// through ModuleHost.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "memmodule/ModuleHost.h"
#include "memmodule/PeFormat.h"

namespace pe {

// The smallest multiple of alignment not below value (alignment > 0). Wide, so that
// an end beyond 4 GiB shows instead of wrapping.
[[nodiscard]] std::uint64_t AlignUp(std::uint64_t value, std::uint32_t alignment);

// A region at the preferred address, else anywhere; empty when both fail.
[[nodiscard]] Region ReserveImage(ModuleHost& host, std::uint32_t preferred, std::uint32_t size);
bool ReleaseImage(ModuleHost& host, std::uint32_t base);

// Lays the image out in a region of its own, relocates, binds and (for a DLL) starts
// it. The image base, or 0 when anything fails; a failure leaves no region behind.
[[nodiscard]] std::uint32_t MapImage(ModuleHost& host, std::span<const std::uint8_t> image,
                                     std::uint32_t resolver, std::uint32_t context);

// Adds the distance from the preferred base to every HIGHLOW word the table names.
// False when a block lies outside the table or the region, or is shorter than its head.
[[nodiscard]] bool ApplyRelocations(const Region& region, const NtHeaders& headers);

// Fills every import address table; false when an import gets no address or the
// tables do not lie inside the region.
[[nodiscard]] bool BindImports(ModuleHost& host, const Region& region, const NtHeaders& headers,
                               std::uint32_t resolver, std::uint32_t context);

// Calls the entry routine with (base, reason, 0); nonzero without calling when the
// image has none.
std::uint32_t NotifyEntryPoint(ModuleHost& host, std::uint32_t base, const NtHeaders& headers,
                               std::uint32_t reason);

// Detaches a mapped DLL and releases its region; false when the mapped headers lost
// their signatures or the release is refused.
[[nodiscard]] bool UnmapImage(ModuleHost& host, std::uint32_t base);

// The address of an export by name or by decimal ordinal, 0 when none.
[[nodiscard]] std::uint32_t FindExport(ModuleHost& host, std::uint32_t base, std::string_view name);

// True when a lookup text names an ordinal: it reads back as the same decimal number.
[[nodiscard]] bool IsOrdinalText(std::string_view name);

// Every entry of the export address table with its ordinal and names, for the probe.
struct ExportEntry {
  std::uint32_t ordinal = 0;
  std::string name;  // empty for an export by ordinal only
  std::uint32_t rva = 0;
};
[[nodiscard]] std::vector<ExportEntry> ListExports(const Region& region);

}  // namespace pe
