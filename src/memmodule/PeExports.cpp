// Finding a mapped image's exports by name or ordinal, following forwarders, and
// listing the export table.
#include <map>

#include "base/Text.h"
#include "memmodule/PeImage.h"

namespace pe {

// The lookups start from OpenExports, which reads the headers again out of the mapped bytes on
// each call, so nothing is cached here. FindExport turns a name or ordinal into a function index,
// FunctionRva turns the index into an RVA, and AddressOf turns the RVA into an address, asking the
// host when it leads to a forwarder. ListExports stops at RVAs and so needs no host. Failures come
// back as 0 or as an empty list.
bool IsOrdinalText(std::string_view name) { return IntToText(TextToInt(name)) == name; }

namespace {

struct ExportTable {
  // Borrows the region's bytes, so a table must not be used after its region is released.
  ByteView view;
  DataDirectory directory;
  ExportDirectory exports;

  [[nodiscard]] std::uint32_t FunctionRva(std::uint64_t index) const {
    // The index counts from zero, without the ordinal base. An index out of range and an empty
    // slot both give 0.
    if (index >= exports.numberOfFunctions) return 0;
    return view.U32(exports.addressOfFunctions + 4 * index).value_or(0);
  }
  [[nodiscard]] bool IsForwarder(std::uint32_t rva) const {
    // The lower bound is tested first, so the subtraction cannot wrap. With a directory at 0x2000
    // of size 0x100, RVA 0x20FF is a forwarder text and 0x2100 is not.
    return rva >= directory.virtualAddress && rva - directory.virtualAddress < directory.size;
  }
};

std::optional<ExportTable> OpenExports(const Region& region) {
  if (!region) return std::nullopt;
  const ByteView view(region.bytes, region.size);
  const auto headers = ReadMappedHeaders(view);
  if (!headers) return std::nullopt;
  const DataDirectory directory = headers->nt.dataDirectory[kExportDirectory];
  if (directory.size == 0) return std::nullopt;
  const auto exports = ReadExportDirectory(view, directory.virtualAddress);
  if (!exports) return std::nullopt;
  return ExportTable{view, directory, *exports};
}

// A forwarder text "LIBRARY.Name" or "LIBRARY.#ordinal": the routine comes from that
// library, as the system loader would take it.
std::uint32_t FollowForwarder(ModuleHost& host, std::string_view forwarder) {
  // The last dot splits the text, so "a.b.Run" gives "a.b.dll" and "Run". Refusing an empty half
  // also makes routine[0] valid below.
  const std::size_t dot = forwarder.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == forwarder.size()) return 0;
  const std::string library = std::string(forwarder.substr(0, dot)) + ".dll";
  const std::string routine(forwarder.substr(dot + 1));
  const LibraryHandle handle = host.OpenLibrary(library);
  if (handle == 0) return 0;
  if (routine[0] == '#') {
    const std::string digits = routine.substr(1);
    const std::int32_t ordinal = TextToInt(digits);
    // Comparing the text read back refuses forms such as "#007"; the range test keeps the cast to
    // 16 bits lossless.
    if (IntToText(ordinal) != digits || ordinal < 0 || ordinal > 0xFFFF) return 0;
    return host.ProcByOrdinal(handle, static_cast<std::uint16_t>(ordinal));
  }
  return host.ProcByName(handle, routine);
}

std::uint32_t AddressOf(ModuleHost& host, const Region& region, const ExportTable& table, std::uint32_t rva) {
  if (rva == 0) return 0;
  if (table.IsForwarder(rva)) {
    const auto text = table.view.CString(rva);
    return text ? FollowForwarder(host, *text) : 0;
  }
  return rva < region.size ? region.base + rva : 0;
}

}  // namespace

std::uint32_t FindExport(ModuleHost& host, std::uint32_t base, std::string_view name) {
  const Region region = host.Find(base);
  const auto table = OpenExports(region);
  if (!table) return 0;
  const ExportDirectory& e = table->exports;
  if (IsOrdinalText(name)) {
    // Signed 64-bit arithmetic lets an ordinal below the base show as negative: with base 5, "7"
    // gives index 2 and "3" gives -2.
    const std::int64_t index = std::int64_t{TextToInt(name)} - std::int64_t{e.base};
    if (index < 0) return 0;
    return AddressOf(host, region, *table, table->FunctionRva(static_cast<std::uint64_t>(index)));
  }
  // The name pointer table is read entry by entry: names need not be stored in its order.
  for (std::uint64_t i = 0; i < e.numberOfNames; ++i) {
    const auto index = table->view.U16(e.addressOfNameOrdinals + 2 * i);
    const auto nameRva = table->view.U32(e.addressOfNames + 4 * i);
    if (!index || !nameRva) return 0;
    if (*index >= e.numberOfFunctions) continue;
    const auto candidate = table->view.CString(*nameRva);
    if (!candidate || *candidate != name) continue;
    // A matching name whose slot is empty does not end the search; a later duplicate may still
    // supply an address.
    if (const std::uint32_t rva = table->FunctionRva(*index)) return AddressOf(host, region, *table, rva);
  }
  return 0;
}

std::vector<ExportEntry> ListExports(const Region& region) {
  std::vector<ExportEntry> list;
  const auto table = OpenExports(region);
  if (!table) return list;
  const ExportDirectory& e = table->exports;
  std::map<std::uint32_t, std::string> names;  // the first name of each function index
  for (std::uint64_t i = 0; i < e.numberOfNames; ++i) {
    const auto index = table->view.U16(e.addressOfNameOrdinals + 2 * i);
    const auto nameRva = table->view.U32(e.addressOfNames + 4 * i);
    if (!index || !nameRva) break;
    const auto name = table->view.CString(*nameRva);
    if (name) names.emplace(*index, std::string(*name));
  }
  for (std::uint64_t index = 0; index < e.numberOfFunctions; ++index) {
    // FunctionRva gives 0 past the view too, so this test ends the loop there instead of running
    // through a huge declared count.
    if (!table->view.Fits(e.addressOfFunctions + 4 * index, 4)) break;
    const std::uint32_t rva = table->FunctionRva(index);
    if (rva == 0) continue;
    const auto name = names.find(static_cast<std::uint32_t>(index));
    list.push_back({static_cast<std::uint32_t>(e.base + index), name == names.end() ? std::string() : name->second, rva});
  }
  return list;
}

}  // namespace pe
