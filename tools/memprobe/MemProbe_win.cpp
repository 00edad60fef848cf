// memprobe: maps a DLL file with MemoryModule, lists its export table or calls one
// export through CallByAddress, for diagnosing the loader and for black-box tests.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "memmodule/CallByAddress.h"
#include "memmodule/MemoryModule.h"
#include "memmodule/ModuleLoader_win.h"
#include "memmodule/PeImage.h"

namespace {

// Loads a DLL from bytes in memory and shows or calls what it exports. wmain checks the command
// line first, then ReadFileBytes fills the vector that MemoryModule::Load maps. Without --call,
// the exports are listed from the region SystemModuleHost finds for the module's handle; with it,
// GetProc turns the name into an address for CallByAddress.
constexpr char kUsage[] =
    "usage: memprobe DLL                          map DLL, list its exports\n"
    "       memprobe DLL --call NAME [INT...] [--text]\n"
    "                                              map DLL, call export NAME\n"
    "\n"
    "Output: the first line is \"loaded\" or \"failed\". Then, without --call, one line\n"
    "per export address table entry: \"ORDINAL NAME RVA\" (ordinal in decimal, NAME\n"
    "\"-\" for an export by ordinal only, RVA as 0x%08X). With --call, NAME (a name\n"
    "or a decimal ordinal) is looked up with MemoryModule::GetProc and called with the\n"
    "integers (decimal or 0x hex, at most ten, the rest 0); the line after \"loaded\"\n"
    "is the 32-bit result in decimal, or with --text the zero-terminated text at that\n"
    "address; \"not found\" when there is no such export.\n"
    "Exit status: 0 done, 1 usage, 2 the DLL failed to map, 3 no such export.\n";

bool ReadFileBytes(const wchar_t* path, std::vector<std::uint8_t>& out) {
  const std::unique_ptr<FILE, decltype(&std::fclose)> file(_wfopen(path, L"rb"), &std::fclose);
  if (!file) return false;
  std::uint8_t buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) out.insert(out.end(), buffer, buffer + got);
  return true;
}

// The sign is taken off first, so the range check sees the magnitude, and the negative is then
// formed by unsigned wrap-around: "-1" parses as 1 and becomes 0xFFFFFFFF. value is written only
// on success.
bool ParseInt(const wchar_t* text, std::uint32_t& value) {
  wchar_t* end = nullptr;
  const bool negative = text[0] == L'-';
  const unsigned long long v = std::wcstoull(negative ? text + 1 : text, &end, 0);
  if (!end || *end != 0 || end == text || v > 0xFFFFFFFFull) return false;
  value = negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const wchar_t* callName = nullptr;
  bool asText = false;
  std::vector<std::uint32_t> args;
  for (int i = 2; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--call") == 0 && i + 1 < argc && !callName) {
      callName = argv[++i];
    } else if (std::wcscmp(argv[i], L"--text") == 0) {
      asText = true;
    } else if (std::uint32_t v; callName && args.size() < 10 && ParseInt(argv[i], v)) {
      args.push_back(v);
    } else {
      std::fputs(kUsage, stderr);
      return 1;
    }
  }
  std::vector<std::uint8_t> image;
  MemoryModule module;
  if (!ReadFileBytes(argv[1], image) || !module.Load(image)) {
    std::puts("failed");
    return 2;
  }
  std::puts("loaded");
  if (!callName) {
    const pe::Region region = SystemModuleHost().Find(module.GetHandle());
    for (const pe::ExportEntry& e : pe::ListExports(region)) {
      std::printf("%u %s 0x%08X\n", e.ordinal, e.name.empty() ? "-" : e.name.c_str(), e.rva);
    }
    return 0;
  }
  const std::uint32_t address = module.GetProc(GbkFromUtf16(callName));
  if (address == 0) {
    std::puts("not found");
    return 3;
  }
  args.resize(10, 0);
  const std::uint32_t result = CallByAddress(address, args[0], args[1], args[2], args[3], args[4], args[5],
                                             args[6], args[7], args[8], args[9]);
  if (asText) {
    std::puts(result ? reinterpret_cast<const char*>(static_cast<std::uintptr_t>(result)) : "");
  } else {
    std::printf("%u\n", result);
  }
  return 0;
}
