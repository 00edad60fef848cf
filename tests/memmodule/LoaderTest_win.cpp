// MemoryModule over real DLLs: fixtures the build compiles (exports by name and by
// ordinal, a refusing and a self-rewriting entry routine, imports by ordinal and
// through a resolver, an EXE, a relocated second copy) and a toolchain DLL that
// nobody here wrote, compared with the system loader.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"
#include "memmodule/CallByAddress.h"
#include "memmodule/MemoryModule.h"
#include "memmodule/ModuleLoader_win.h"
#include "memmodule/PeImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::wstring Beside(std::wstring_view name) {
  return testsupport::BuildPath(std::wstring(L"tests\\memmodule\\") + std::wstring(name));
}

Bytes Fixture(std::wstring_view name) {
  const std::string bytes = testsupport::ReadBytes(Beside(name));
  return Bytes(bytes.begin(), bytes.end());
}

// Addresses are 32-bit numbers throughout these tests; going through uintptr_t gives the cast a
// value of pointer width.
template <typename T>
T* Pointer(std::uint32_t address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

// Passes one argument, 0 by default, even when the routine takes fewer. That works for both
// calling conventions because CallByAddress puts the stack back itself, which the last test of
// this file checks.
std::uint32_t Call(const MemoryModule& m, const char* name, std::uint32_t a1 = 0) {
  const std::uint32_t address = m.GetProc(name);
  EXPECT_NE(address, 0u) << name;
  return CallByAddress(address, a1);
}

// The word at 0x3C gives the offset of the PE signature, and ImageBase lies 52 bytes further on: 4
// for the signature, 20 for the file header and 28 into the 32-bit optional header. The file has
// to be well formed, as no offset is checked.
std::uint32_t ImageBaseOf(const Bytes& file) {
  std::uint32_t lfanew, base;
  std::memcpy(&lfanew, file.data() + 0x3C, 4);
  std::memcpy(&base, file.data() + lfanew + 52, 4);
  return base;
}

// AddressOfEntryPoint lies 40 bytes past the PE signature (4 + 20 + 16). It is relative to the
// image base, so callers add GetHandle() before comparing.
std::uint32_t EntryOf(const Bytes& file) {
  std::uint32_t lfanew, entry;
  std::memcpy(&lfanew, file.data() + 0x3C, 4);
  std::memcpy(&entry, file.data() + lfanew + 40, 4);
  return entry;
}

// A page that now belongs to an allocation starting elsewhere also counts as free, since the
// system may reuse the range after the release.
bool RegionIsFree(std::uint32_t base) {
  MEMORY_BASIC_INFORMATION info{};
  ::VirtualQuery(Pointer<void>(base), &info, sizeof(info));
  return info.State == MEM_FREE || info.AllocationBase != Pointer<void>(base);
}

// What the resolvers saw and the host routines they hand out.
std::vector<std::string> g_asked;
std::vector<std::uint32_t> g_reasons;
extern "C" int HostValueImpl() { return 5; }
extern "C" int HostByOrdinalImpl() { return 7; }
extern "C" void HostRecordImpl(std::uint32_t reason) { g_reasons.push_back(reason); }
extern "C" int TwiceStandIn(int x) { return 1000 + x; }

// Supplies fxhost.dll's routines; with context 1 also every routine of fxordinal.dll.
std::uint32_t __cdecl HostResolver(const char* library, const char* name, std::uint32_t context) {
  // Logged before the answer is chosen, so declined requests show too. The context is part of the
  // text, which proves that the value given to Load arrives here.
  g_asked.push_back(std::string(library) + "!" + name + "@" + std::to_string(context));
  const std::string n(name);
  if (std::string(library) == "fxhost.dll") {
    if (n == "HostValue") return AddressOf(reinterpret_cast<void*>(&HostValueImpl));
    if (n == "3") return AddressOf(reinterpret_cast<void*>(&HostByOrdinalImpl));
    if (n == "HostRecord") return AddressOf(reinterpret_cast<void*>(&HostRecordImpl));
  }
  if (context == 1 && std::string(library) == "fxordinal.dll") return AddressOf(reinterpret_cast<void*>(&TwiceStandIn));
  // 0 declines the import and sends the loader on to the library itself.
  return 0;
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    g_asked.clear();
    g_reasons.clear();
  }
};

TEST_F(Loader, ExportsByNameAndByOrdinalCallAsTheirConventionsSay) {
  MemoryModule m;
  ASSERT_TRUE(m.Load(Fixture(L"fxbasic.dll")));
  EXPECT_EQ(Call(m, "Answer"), 42u);
  EXPECT_EQ(Call(m, "AddTen", 5), 15u);  // stdcall: removes its own argument
  EXPECT_EQ(Call(m, "5"), 7u);           // Hidden, exported by ordinal only
  EXPECT_EQ(m.GetProc("Hidden"), 0u);
  // A decimal text is looked up as an ordinal. The fixture's ordinals run from 1 to 8, so 0 and 9
  // sit just outside.
  EXPECT_EQ(m.GetProc("1"), m.GetProc("Answer"));
  EXPECT_EQ(m.GetProc("0"), 0u);  // Base - 1
  EXPECT_EQ(m.GetProc("9"), 0u);  // Base + NumberOfFunctions
  EXPECT_EQ(m.GetProc("answer"), 0u);
  // 385 is the sum of the squares of 1 to 10; a plain sum would be 55.
  EXPECT_EQ(CallByAddress(m.GetProc("Sum10"), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 385u);
  EXPECT_EQ(Call(m, "AttachCount"), 1u);
  EXPECT_EQ(Call(m, "DetachCount"), 0u);
  EXPECT_EQ(m.GetEntryPoint(), m.GetHandle() + EntryOf(Fixture(L"fxbasic.dll")));
  const std::uint32_t base = m.GetHandle();
  EXPECT_TRUE(m.Unload());
  EXPECT_EQ(m.GetHandle(), 0u);
  EXPECT_TRUE(RegionIsFree(base));
}

TEST_F(Loader, ASecondCopyWhileTheFirstHoldsThePreferredBaseIsRelocated) {
  const Bytes file = Fixture(L"fxbasic.dll");
  MemoryModule first, second;
  ASSERT_TRUE(first.Load(file));
  ASSERT_TRUE(second.Load(file));
  EXPECT_EQ(first.GetHandle(), ImageBaseOf(file));
  EXPECT_NE(second.GetHandle(), first.GetHandle());
  for (const MemoryModule* m : {&first, &second}) {
    const std::uint32_t counter = Call(*m, "CounterAddress");
    // The address has to fall within this copy's own mapping; 0x10000 serves as a bound on the
    // image size. Without relocation the second copy would hand out an address in the first.
    EXPECT_GE(counter, m->GetHandle());
    EXPECT_LT(counter, m->GetHandle() + 0x10000);
    EXPECT_EQ(*Pointer<int>(counter), 5);
    EXPECT_STREQ(Pointer<const char>(Call(*m, "Greeting")), "hello from fxbasic");
  }
  *Pointer<int>(Call(second, "CounterAddress")) = 9;  // the copies share nothing
  EXPECT_EQ(*Pointer<int>(Call(first, "CounterAddress")), 5);
  EXPECT_TRUE(second.Unload());
  EXPECT_TRUE(first.Unload());
}

TEST_F(Loader, CopiesReferToOneMappingAndDestroyingLeavesItMapped) {
  std::uint32_t base = 0;
  MemoryModule keeper;
  {
    MemoryModule m;
    ASSERT_TRUE(m.Load(Fixture(L"fxbasic.dll")));
    base = m.GetHandle();
    // Both objects now name the mapping. The destructor of m does not unmap it, so it lasts until
    // an explicit Unload.
    keeper = m.Copy();
  }
  EXPECT_EQ(keeper.GetHandle(), base);
  EXPECT_FALSE(RegionIsFree(base));
  EXPECT_EQ(Call(keeper, "Answer"), 42u);
  // Without this the mapping would outlive the test and could hold the preferred base that the
  // relocation test expects to get.
  EXPECT_TRUE(keeper.Unload());
}

TEST_F(Loader, LoadOnAHoldingObjectUnloadsFirstAndAFailedLoadLeavesItEmpty) {
  MemoryModule m;
  ASSERT_TRUE(m.Load(Fixture(L"fxbasic.dll")));
  const std::uint32_t base = m.GetHandle();
  Bytes broken = Fixture(L"fxbasic.dll");
  broken[0] = 'X';
  EXPECT_FALSE(m.Load(broken));
  EXPECT_EQ(m.GetHandle(), 0u);
  EXPECT_TRUE(RegionIsFree(base));
  EXPECT_EQ(m.GetProc("Answer"), 0u);
  EXPECT_EQ(m.GetEntryPoint(), 0u);
  EXPECT_TRUE(m.Unload());
}

TEST_F(Loader, RefusingEntryRoutineIsDetachedAndTheLoadFails) {
  MemoryModule m;
  EXPECT_FALSE(m.Load(Fixture(L"fxrefuse.dll"), &HostResolver, 0));
  // 1 is DLL_PROCESS_ATTACH and 0 is DLL_PROCESS_DETACH. The entry routine reports through the
  // imported HostRecord, so imports have to be bound before it runs.
  EXPECT_EQ(g_reasons, (std::vector<std::uint32_t>{1, 0}));
  EXPECT_EQ(m.GetHandle(), 0u);
}

TEST_F(Loader, EntryRoutineThatRewritesItsCodeRunsBeforeTheExportIsUsed) {
  MemoryModule m;
  ASSERT_TRUE(m.Load(Fixture(L"fxpacked.dll")));
  EXPECT_EQ(Call(m, "Packed"), 1234u);
}

TEST_F(Loader, ImportsByOrdinalComeFromTheLibraryAndTheResolverStandsInForAMissingOne) {
  MemoryModule m;
  EXPECT_FALSE(m.Load(Fixture(L"fximports.dll")));  // fxhost.dll does not exist
  ASSERT_TRUE(m.Load(Fixture(L"fximports.dll"), &HostResolver, 0));
  EXPECT_EQ(Call(m, "UseOrdinals", 5), 25u);  // fxordinal.dll's routines, by ordinal
  EXPECT_EQ(Call(m, "UseHost"), 507u);
  std::sort(g_asked.begin(), g_asked.end());  // the linker decides the tables' order
  // The first load had no resolver and logged nothing, so these four are the requests of the
  // second load. The two for fxordinal.dll were declined and then found in the library.
  EXPECT_EQ(g_asked, (std::vector<std::string>{"fxhost.dll!3@0", "fxhost.dll!HostValue@0", "fxordinal.dll!16@0",
                                               "fxordinal.dll!17@0"}));
  // A resolver that answers for every import wins over the library.
  MemoryModule all;
  ASSERT_TRUE(all.Load(Fixture(L"fximports.dll"), &HostResolver, 1));
  EXPECT_EQ(Call(all, "UseOrdinals", 5), 2010u);
}

TEST_F(Loader, AnExeIsMappedRelocatedAndBoundButItsEntryIsNotCalled) {
  const Bytes file = Fixture(L"fxexe.exe");
  MemoryModule m;
  ASSERT_TRUE(m.Load(file, &HostResolver, 0));
  EXPECT_NE(m.GetHandle(), ImageBaseOf(file));  // this process's own image sits there
  EXPECT_TRUE(g_reasons.empty());
  EXPECT_EQ(g_asked, (std::vector<std::string>{"fxhost.dll!HostRecord@0"}));
  EXPECT_EQ(m.GetEntryPoint(), m.GetHandle() + EntryOf(file));
  EXPECT_EQ(Call(m, "ExeAnswer"), 77u);
  EXPECT_TRUE(m.Unload());
  // Unload sends an EXE no detach notification either.
  EXPECT_TRUE(g_reasons.empty());
}

TEST_F(Loader, ForwardedExportsLeadWhereTheSystemLoaderTakesThem) {
  MemoryModule m;
  ASSERT_TRUE(m.Load(Fixture(L"fxforward.dll")));
  const UniqueModule system(::LoadLibraryW(Beside(L"fxforward.dll").c_str()));
  ASSERT_TRUE(system);
  for (const char* name : {"Ticks", "Length"}) {
    // A forwarded export ends in another library that both loaders share, so the absolute
    // addresses must agree. The toolchain test below has to compare offsets instead.
    const auto expected = AddressOf(reinterpret_cast<void*>(::GetProcAddress(system.get(), name)));
    EXPECT_NE(expected, 0u) << name;
    EXPECT_EQ(m.GetProc(name), expected) << name;
  }
  const char text[] = "quenlo";
  EXPECT_EQ(CallByAddress(m.GetProc("Length"), AddressOf(text)), 6u);
  EXPECT_EQ(Call(m, "Own"), 3u);
}

TEST_F(Loader, EmptyObjectHasNothingToGive) {
  MemoryModule m;
  EXPECT_EQ(m.GetProc("Answer"), 0u);
  EXPECT_EQ(m.GetEntryPoint(), 0u);
  EXPECT_EQ(m.GetHandle(), 0u);
  EXPECT_TRUE(m.Unload());
  EXPECT_FALSE(m.Load(Bytes(63, 0)));
}

TEST_F(Loader, ToolchainDllMatchesTheSystemLoaderExportForExport) {
  const std::wstring path = Beside(L"toolchain\\libssp-0.dll");
  const std::string raw = testsupport::ReadBytes(path);
  ASSERT_FALSE(raw.empty());
  MemoryModule m;
  ASSERT_TRUE(m.Load(Bytes(raw.begin(), raw.end())));
  const UniqueModule loaded(::LoadLibraryW(path.c_str()));
  ASSERT_TRUE(loaded);
  const HMODULE system = loaded.get();
  const auto exports = pe::ListExports(SystemModuleHost().Find(m.GetHandle()));
  // An empty listing would let the loop pass without checking anything.
  ASSERT_GE(exports.size(), 10u);
  for (const pe::ExportEntry& e : exports) {
    const auto byOrdinal = AddressOf(reinterpret_cast<void*>(::GetProcAddress(system, MAKEINTRESOURCEA(e.ordinal))));
    // Both sides are offsets because the two copies sit at different bases. This suits exports
    // inside the DLL, not forwarded ones, whose addresses lie in another module.
    EXPECT_EQ(byOrdinal - AddressOf(system), e.rva) << e.ordinal;
    if (e.name.empty()) continue;
    const auto byName = AddressOf(reinterpret_cast<void*>(::GetProcAddress(system, e.name.c_str())));
    EXPECT_EQ(m.GetProc(e.name) - m.GetHandle(), byName - AddressOf(system)) << e.name;
  }
  char buffer[16] = {};
  const char source[] = "quenlo";
  EXPECT_EQ(CallByAddress(m.GetProc("__strcpy_chk"), AddressOf(buffer), AddressOf(source), sizeof(buffer)),
            AddressOf(buffer));
  EXPECT_STREQ(buffer, "quenlo");
}

// Routines of both conventions, with more or fewer arguments than are passed.
int __stdcall StdThree(int a, int b, int c) { return a * 100 + b * 10 + c; }
int __cdecl CdeclOne(int a) { return -a; }

TEST(CallByAddress, RestoresTheStackWhateverTheCalleeRemoves) {
  // volatile makes the last check read the memory again instead of reusing the known value.
  volatile std::uint32_t guard = 0x5151;
  for (int i = 0; i < 1000; ++i) {  // a leaking or over-popping call would show by now
    // StdThree removes 12 of the 20 bytes passed, and CdeclOne below removes none of its 40. The
    // stack pointer has to be restored in both cases, or a thousand rounds would drift by
    // thousands of bytes.
    ASSERT_EQ(CallByAddress(AddressOf(reinterpret_cast<void*>(&StdThree)), 1, 2, 3, 99, 99), 123u);
    ASSERT_EQ(CallByAddress(AddressOf(reinterpret_cast<void*>(&CdeclOne)), 8, 1, 2, 3, 4, 5, 6, 7, 8, 9),
              static_cast<std::uint32_t>(-8));
  }
  EXPECT_EQ(guard, 0x5151u);
}

}  // namespace
