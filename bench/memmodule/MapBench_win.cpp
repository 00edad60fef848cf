// Times MemoryModule on the carried skin kit and on any DLL files named on the
// command line: load (map, relocate, bind, attach), a lookup by name, and unload.
// Prints one line of figures per image.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "memmodule/CarriedKit.h"
#include "memmodule/MemoryModule.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void Measure(const char* label, std::span<const std::uint8_t> image, const char* exportName) {
  constexpr int kRounds = 2000;
  MemoryModule module;
  Clock::duration load{}, lookup{}, unload{};
  std::uint32_t found = 0;
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = Clock::now();
    if (!module.Load(image)) {
      std::printf("%s: failed to map\n", label);
      return;
    }
    auto t1 = Clock::now();
    found += module.GetProc(exportName) != 0;
    auto t2 = Clock::now();
    (void)module.Unload();
    auto t3 = Clock::now();
    load += t1 - t0;
    lookup += t2 - t1;
    unload += t3 - t2;
  }
  std::printf("%s (%zu bytes): load %.1f us, GetProc(%s) %.2f us, unload %.1f us, mean of %d (found %u)\n", label,
              image.size(), Micros(load) / kRounds, exportName, Micros(lookup) / kRounds, Micros(unload) / kRounds,
              kRounds, found);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Measure("skinkit.dll", CarriedKitImage(), "SkinAttachRes");
  for (int i = 1; i < argc; ++i) {
    FILE* file = _wfopen(argv[i], L"rb");
    if (!file) continue;
    std::vector<std::uint8_t> bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
    Measure("file", bytes, "__strcpy_chk");
  }
  return 0;
}
