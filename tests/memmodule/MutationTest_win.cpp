// Maps 100,000 mutated images (bytes flipped, fields set to extremes, files cut short)
// through the image logic over a platform whose regions and input sit against pages
// that fault: any read past an end or write outside a region stops the run, and a
// canary catches writes just before a region. The images' code is never run.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "harness/Seed.h"
#include "harness/TestSupport.h"
#include "memmodule/PeImage.h"

namespace {

constexpr std::uint32_t kPage = 0x1000;
constexpr std::uint32_t kMaxRegion = 64u << 20;
constexpr std::uint8_t kCanary = 0xA5;

std::uint32_t RoundUp(std::uint32_t v) { return (v + kPage - 1) / kPage * kPage; }

// Reserved address space whose committed pages end right at end(): the byte after
// the last one faults.
class GuardedBlock {
 public:
  GuardedBlock() = default;
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  ~GuardedBlock() { Reset(); }
  // size bytes ending at a page that faults, with a page before them that faults too.
  std::uint8_t* Make(std::uint32_t size) {
    Reset();
    const std::uint32_t committed = RoundUp(size ? size : 1);
    reservation_ = static_cast<std::uint8_t*>(::VirtualAlloc(nullptr, committed + 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
    if (!reservation_) return nullptr;
    if (!::VirtualAlloc(reservation_ + kPage, committed, MEM_COMMIT, PAGE_READWRITE)) {
      Reset();
      return nullptr;
    }
    reserved_ = committed + 2 * kPage;
    start_ = reservation_ + kPage;
    bytes_ = start_ + (committed - size);
    return bytes_;
  }
  void Reset() {
    if (reservation_) ::VirtualFree(reservation_, 0, MEM_RELEASE);
    reservation_ = bytes_ = start_ = nullptr;
    reserved_ = 0;
  }
  [[nodiscard]] bool Holds(const void* p) const {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return reservation_ && b >= reservation_ && b < reservation_ + reserved_;
  }
  // The bytes of the first committed page that lie before the block.
  [[nodiscard]] std::uint8_t* gap() const { return start_; }
  [[nodiscard]] std::size_t gapSize() const { return static_cast<std::size_t>(bytes_ - start_); }

 private:
  std::uint8_t* reservation_ = nullptr;
  std::uint8_t* start_ = nullptr;
  std::uint8_t* bytes_ = nullptr;
  std::uint32_t reserved_ = 0;
};

class GuardedHost : public pe::ModuleHost {
 public:
  GuardedBlock block;
  std::uint32_t liveBase = 0;
  std::uint32_t liveSize = 0;
  bool canaryBroken = false;
  bool cooperative = false;  // every library loads, every import and attach succeeds

  pe::Region Allocate(std::uint32_t address, std::uint32_t size) override {
    if (liveBase != 0 || size == 0 || size > kMaxRegion) return {};
    std::uint8_t* bytes = block.Make(size);
    if (!bytes) return {};
    std::memset(block.gap(), kCanary, block.gapSize());
    liveBase = address ? address : 0x30000000u;
    liveSize = size;
    return {bytes, size, liveBase};
  }
  bool Free(std::uint32_t base) override {
    if (base != liveBase || base == 0) return false;
    for (std::size_t i = 0; i < block.gapSize(); ++i) canaryBroken |= block.gap()[i] != kCanary;
    block.Reset();
    liveBase = 0;
    return true;
  }
  pe::Region Find(std::uint32_t base) override {
    if (base == 0 || base != liveBase) return {};
    return {block.gap() + block.gapSize(), liveSize, liveBase};
  }
  pe::LibraryHandle OpenLibrary(std::string_view name) override { return !cooperative && name.size() % 7 == 3 ? 0 : 1; }
  std::uint32_t ProcByName(pe::LibraryHandle, std::string_view name) override {
    return name.empty() ? 0 : 0x71000000u;
  }
  std::uint32_t ProcByOrdinal(pe::LibraryHandle, std::uint16_t ordinal) override { return ordinal ? 0x72000000u : 0; }
  std::uint32_t CallResolver(std::uint32_t, const char* library, const char* name, std::uint32_t) override {
    return cooperative || (std::strlen(library) + std::strlen(name)) % 2 ? 0x73000000u : 0;
  }
  std::uint32_t CallEntry(std::uint32_t entry, std::uint32_t, std::uint32_t) override {
    return cooperative || entry % 5 != 0;
  }
};

GuardedHost* g_host = nullptr;
GuardedBlock* g_input = nullptr;
long g_iteration = -1;

// A fault inside the guarded blocks is the loader reading or writing out of bounds.
LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  const void* at = reinterpret_cast<const void*>(r->ExceptionInformation[1]);
  if ((g_host && g_host->block.Holds(at)) || (g_input && g_input->Holds(at))) {
    std::fprintf(stderr, "out-of-bounds %s at %p in mutation %ld\n", r->ExceptionInformation[0] ? "write" : "read",
                 at, g_iteration);
    std::fflush(stderr);
    ::ExitProcess(3);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

std::vector<std::uint8_t> Seed(const wchar_t* relative) {
  const std::string bytes = testsupport::ReadBytes(testsupport::BuildPath(relative));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::uint32_t Extreme(std::mt19937& rng, std::size_t fileSize) {
  const std::uint32_t values[] = {0,          1,          7,          8,          0x0FFF,     0x1000,
                                  0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8, 0xFFFF0000, 0x10000,
                                  static_cast<std::uint32_t>(fileSize), static_cast<std::uint32_t>(fileSize - 4)};
  if (rng() % 4 == 0) return rng();
  return values[rng() % (sizeof(values) / sizeof(values[0]))];
}

// Offsets of the fields the loader reads: headers, directories, section headers.
std::vector<std::uint32_t> FieldOffsets(const std::vector<std::uint8_t>& image) {
  std::uint32_t lfanew;
  std::memcpy(&lfanew, image.data() + 0x3C, 4);
  std::vector<std::uint32_t> fields = {0x3C, lfanew + 6, lfanew + 22, lfanew + 40, lfanew + 52, lfanew + 56, lfanew + 80};
  for (std::uint32_t d = 0; d < 16; ++d) {
    fields.push_back(lfanew + 120 + 8 * d);
    fields.push_back(lfanew + 124 + 8 * d);
  }
  std::uint16_t sections;
  std::memcpy(&sections, image.data() + lfanew + 6, 2);
  for (std::uint32_t s = 0; s < sections; ++s) {
    for (std::uint32_t f = 8; f <= 20; f += 4) fields.push_back(lfanew + 248 + 40 * s + f);
  }
  return fields;
}

void Mutate(std::vector<std::uint8_t>& image, const std::vector<std::uint32_t>& fields, std::mt19937& rng) {
  const int rounds = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < rounds && !image.empty(); ++i) {
    const std::size_t n = image.size();
    switch (rng() % 6) {
      case 0:  // a few bytes flipped anywhere
        for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) image[rng() % n] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        break;
      case 1:  // bytes flipped in the headers
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) image[rng() % std::min<std::size_t>(n, 0x400)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 2:
      case 3: {  // a field the loader reads set to an extreme
        const std::uint32_t at = fields[rng() % fields.size()];
        const std::uint32_t v = Extreme(rng, n);
        if (at + 4 <= n) std::memcpy(image.data() + at, &v, 4);
        break;
      }
      case 4: {  // a word anywhere (tables, names, thunks) set to an extreme
        const std::uint32_t v = Extreme(rng, n);
        const std::size_t at = (rng() % n) & ~std::size_t{3};
        if (at + 4 <= n) std::memcpy(image.data() + at, &v, 4);
        break;
      }
      default:  // cut short
        image.resize(rng() % n);
        break;
    }
  }
}

TEST(Mutation, HundredThousandMutatedImagesMapWithinTheirBounds) {
  const std::vector<std::vector<std::uint8_t>> seeds = {
      Seed(L"tests\\memmodule\\fxbasic.dll"), Seed(L"tests\\memmodule\\fximports.dll"),
      Seed(L"tests\\memmodule\\fxexe.exe"),   Seed(L"tests\\memmodule\\toolchain\\libssp-0.dll"),
      Seed(L"skinkit\\skinkit.dll")};
  std::vector<std::vector<std::uint32_t>> fields;
  for (const auto& s : seeds) {
    ASSERT_GT(s.size(), 1024u);
    fields.push_back(FieldOffsets(s));
  }
  GuardedHost host;
  GuardedBlock input;
  g_host = &host;
  g_input = &input;
  PVOID handler = ::AddVectoredExceptionHandler(1, OnFault);

  std::mt19937 rng(testsupport::RandomSeed("mutation", 20261220));
  long mapped = 0;
  const auto start = std::chrono::steady_clock::now();
  constexpr long kRuns = 100000;
  for (g_iteration = 0; g_iteration < kRuns; ++g_iteration) {
    const std::size_t which = static_cast<std::size_t>(g_iteration) % seeds.size();
    std::vector<std::uint8_t> image = seeds[which];
    Mutate(image, fields[which], rng);
    std::uint8_t* at = input.Make(static_cast<std::uint32_t>(image.size()));
    ASSERT_NE(at, nullptr);
    if (!image.empty()) std::memcpy(at, image.data(), image.size());
    const std::uint32_t base = pe::MapImage(host, {at, image.size()}, g_iteration % 2 ? 0x1234u : 0u, 0);
    if (base != 0) {
      ++mapped;
      (void)pe::FindExport(host, base, "Answer");
      (void)pe::FindExport(host, base, "3");
      (void)pe::FindExport(host, base, "__strcpy_chk");
      (void)pe::ListExports(host.Find(base));
      if (!pe::UnmapImage(host, base)) host.Free(base);
    }
    ASSERT_EQ(host.liveBase, 0u) << "a region was left behind by mutation " << g_iteration;
    ASSERT_FALSE(host.canaryBroken) << "a write before the region in mutation " << g_iteration;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::RemoveVectoredExceptionHandler(handler);
  g_host = nullptr;
  g_input = nullptr;
  std::printf("mutation: %ld images, %ld mapped, %.1f s\n", kRuns, mapped, seconds);
  // The unmutated seeds map, so the run was not failing everything for a trivial reason.
  for (const auto& s : seeds) {
    GuardedHost clean;
    clean.cooperative = true;
    const std::uint32_t base = pe::MapImage(clean, s, 0x1234u, 0);
    EXPECT_NE(base, 0u);
    if (base) clean.Free(base);
  }
  EXPECT_GT(mapped, 0);
}

}  // namespace
