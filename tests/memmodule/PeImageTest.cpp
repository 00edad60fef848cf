// The image logic over built images and a recording platform: header checks, sizing,
// relocation, import binding, entry notification, unmapping and export lookup,
// including the images the loader refuses because their tables run outside them.
#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "memmodule/PeImage.h"

using testimage::FakeHost;
using testimage::Get32;
using testimage::Image;
using testimage::Section;
using testimage::Writer;

namespace {

constexpr std::uint32_t kData = 0x1000;  // the one section's RVA in most images

std::uint32_t Map(FakeHost& host, const testimage::Bytes& bytes, std::uint32_t resolver = 0) {
  return pe::MapImage(host, bytes, resolver, 0);
}

// Starts from a fresh Image, so directories and sizes set earlier are lost. Callers set them after
// this call and build again whenever they change the writer.
Image WithData(const Writer& w) {
  Image image;
  image.characteristics = 0x0002;  // an EXE unless a test says otherwise
  image.sections.push_back({w.sectionRva, static_cast<std::uint32_t>(w.bytes.size()), w.bytes, 0});
  return image;
}

// Relocation blocks at 0x1200 naming the words at 0x1100 and 0x1104 (HIGHLOW) and a
// type-0 entry at 0x1108.
Writer RelocatedData() {
  Writer w(kData);
  w.U32(0x1100, 0x10001234);
  w.U32(0x1104, 0xFFFFFFF0);
  w.U32(0x1108, 0xAAAAAAAA);
  w.U32(0x1200, kData);  // page
  w.U32(0x1204, 8 + 3 * 2);
  // The top four bits are the type and the low twelve the offset in the page: type 3 at 0x100 on
  // page 0x1000 is the word at 0x1100.
  w.U16(0x1208, 0x3000 | 0x100);
  w.U16(0x120A, 0x3000 | 0x104);
  w.U16(0x120C, 0x0000 | 0x108);
  return w;
}

TEST(MapImage, RefusesShortOrUnsignedHeadersBeforeReservingAnything) {
  // The NT headers start at 0x40 and take 248 bytes, so an e_lfanew of size - 247 leaves them one
  // byte short. The offsets below count from 0x40: 6 is NumberOfSections, 22 Characteristics and
  // 56 SectionAlignment; in the first section header, at 248, 12 is VirtualAddress and 20
  // PointerToRawData.
  const testimage::Bytes good = WithData(Writer(kData)).Build();
  struct Case {
    const char* what;
    std::function<void(testimage::Bytes&)> damage;
  } cases[] = {
      {"63 bytes", [](auto& b) { b.resize(63); }},
      {"no MZ", [](auto& b) { b[0] = 'X'; }},
      {"negative e_lfanew", [](auto& b) { testimage::Put32(b, 0x3C, 0x80000000u); }},
      {"NT headers past the end", [](auto& b) { testimage::Put32(b, 0x3C, static_cast<std::uint32_t>(b.size() - 247)); }},
      {"no PE signature", [](auto& b) { b[0x40] = 'Q'; }},
      {"not executable", [](auto& b) { b[0x40 + 22] &= ~0x02; }},
      {"section table past the end", [](auto& b) { testimage::Put16(b, 0x40 + 6, 0x4000); }},
      {"SectionAlignment 0", [](auto& b) { testimage::Put32(b, 0x40 + 56, 0); }},
      {"section data past the end", [](auto& b) { testimage::Put32(b, 0x40 + 248 + 20, static_cast<std::uint32_t>(b.size())); }},
      {"section end beyond 4 GiB", [](auto& b) { testimage::Put32(b, 0x40 + 248 + 12, 0xFFFFF000u); }},
  };
  for (const Case& c : cases) {
    testimage::Bytes bytes = good;
    c.damage(bytes);
    FakeHost host;
    EXPECT_EQ(Map(host, bytes), 0u) << c.what;
    EXPECT_EQ(host.allocations, 0) << c.what;
  }
  FakeHost host;
  EXPECT_NE(Map(host, good), 0u);
}

TEST(MapImage, HeadersEndingAtTheLastByteWithSizeOfImageZeroFailAtReservation) {
  Image image;
  image.sizeOfImage = 0;
  testimage::Bytes bytes = image.Build();
  // 64 bytes of DOS header, 248 of NT headers and no section table: the headers end exactly where
  // the file does, which is still long enough.
  ASSERT_EQ(bytes.size(), 0x40u + 248u);
  FakeHost host;
  EXPECT_EQ(Map(host, bytes), 0u);
  // SizeOfImage 0 with no section to raise it calls for a region of no bytes, and none is made.
  // With 0x1000 the headers map, so ending at the last byte is no ground for refusal.
  EXPECT_EQ(host.allocations, 0);
  image.sizeOfImage = 0x1000;
  image.characteristics = 0x0002;
  EXPECT_NE(Map(host, image.Build()), 0u);
}

TEST(MapImage, RegionGrowsToTheLastSectionsAlignedEndAndHeaderKeepsFileSize) {
  Image image = WithData(Writer(kData, 0x20));
  image.sizeOfImage = 0x2000;
  image.sections.push_back({0x2000, 0x27000, {}, 0});  // no file data at all
  Writer big(0x30000, 0x1800);                          // file data longer than VirtualSize
  big.U32(0x317FC, 0xC0FFEE);
  // The file data sets the end here, not VirtualSize: 0x30000 + 0x1800 = 0x31800, rounded up to
  // 0x32000. Going by VirtualSize 0x10 would give 0x31000 and leave the word at 0x317FC outside.
  image.sections.push_back({0x30000, 0x10, big.bytes, 0});
  FakeHost host;
  const std::uint32_t base = Map(host, image.Build());
  ASSERT_NE(base, 0u);
  const pe::Region region = host.Find(base);
  EXPECT_EQ(region.size, 0x32000u);
  EXPECT_EQ(Get32(region.bytes + 0x317FC), 0xC0FFEEu);
  EXPECT_EQ(Get32(region.bytes + 0x40 + 80), 0x2000u);  // the file's own SizeOfImage
  for (std::uint32_t at = 0x2000; at < 0x29000; at += 0x1000) EXPECT_EQ(region.bytes[at], 0);
}

TEST(ApplyRelocations, AtThePreferredBaseNothingMovesElsewhereEveryHighLowWordGrows) {
  Image image = WithData(RelocatedData());
  image.Directory(pe::kRelocationDirectory, 0x1200, 14);
  {
    FakeHost host;
    const std::uint32_t base = Map(host, image.Build());
    ASSERT_EQ(base, image.imageBase);
    EXPECT_EQ(Get32(host.At(base + 0x1100)), 0x10001234u);
    EXPECT_EQ(Get32(host.At(base + 0x1104)), 0xFFFFFFF0u);
  }
  FakeHost host;
  host.refuseAt = true;
  const std::uint32_t base = Map(host, image.Build());
  ASSERT_NE(base, 0u);
  // Unsigned, so a base below the preferred one works too, as the subtraction and the additions
  // wrap alike. A move of 0x20, for example, would take 0xFFFFFFF0 to 0x10.
  const std::uint32_t delta = base - image.imageBase;
  EXPECT_EQ(Get32(host.At(base + 0x1100)), 0x10001234u + delta);
  EXPECT_EQ(Get32(host.At(base + 0x1104)), 0xFFFFFFF0u + delta);  // wraps modulo 2^32
  EXPECT_EQ(Get32(host.At(base + 0x1108)), 0xAAAAAAAAu);           // type 0: padding
}

TEST(ApplyRelocations, BadBlocksFailTheMapAndReleaseTheRegion) {
  struct Case {
    const char* what;
    std::uint32_t blockSize;
    std::uint32_t tableSize;
    std::uint16_t entry;
    bool maps;
  } cases[] = {
      {"well formed", 12, 12, 0x3100, true},
      {"SizeOfBlock below 8", 4, 12, 0x3100, false},
      {"SizeOfBlock 0", 0, 12, 0x3100, false},
      {"block longer than the table", 16, 12, 0x3100, false},
      {"target word outside the region", 12, 12, 0x3FFE, false},
  };
  for (const Case& c : cases) {
    Writer w(kData);
    // In the last case the page is 0x2000 and the offset 0xFFE, so the four-byte word at 0x2FFE
    // would end at 0x3002, two bytes past the region. The other cases name 0x1100, well inside.
    w.U32(0x1200, c.entry == 0x3FFE ? 0x2000 : kData);
    // A size below 8 can't hold the block's own header, and 0 would keep a walk on the same block
    // for ever.
    w.U32(0x1204, c.blockSize);
    w.U16(0x1208, c.entry);
    Image image = WithData(w);
    image.sizeOfImage = 0x3000;
    image.Directory(pe::kRelocationDirectory, 0x1200, c.tableSize);
    FakeHost host;
    host.refuseAt = true;
    EXPECT_EQ(Map(host, image.Build()) != 0, c.maps) << c.what;
    EXPECT_EQ(host.LiveRegions(), c.maps ? 1u : 0u) << c.what;
  }
}

TEST(ApplyRelocations, TheWalkEndsAfterTheTablesSize) {
  Writer w = RelocatedData();
  w.U32(0x120E, 0);          // pad the first block to 16 bytes
  w.U32(0x1204, 16);
  // Has to come after the padding, whose four bytes at 0x120E reach into 0x1210.
  w.U32(0x1210, kData);      // a second block beyond the table's stated size
  w.U32(0x1214, 10);
  w.U16(0x1218, 0x3000 | 0x108);
  Image image = WithData(w);
  image.Directory(pe::kRelocationDirectory, 0x1200, 16);
  FakeHost host;
  host.refuseAt = true;
  const std::uint32_t base = Map(host, image.Build());
  ASSERT_NE(base, 0u);
  EXPECT_EQ(Get32(host.At(base + 0x1108)), 0xAAAAAAAAu);
}

// An import section at 0x1000: descriptors at 0x1400, names and tables after them.
struct ImportLayout {
  Writer w{kData};
  Image image;
  std::uint32_t sizeOfImage = 0x3000;
  // Copies the writer's bytes into a new image, so it has to run after the last write, and it
  // drops any directory set before. The 40 bytes are two descriptors of 20.
  void Finish() {
    image = WithData(w);
    image.sizeOfImage = sizeOfImage;
    image.Directory(pe::kImportDirectory, 0x1400, 40);
  }
};

// Sets Name at offset 12 and FirstThunk at 16. OriginalFirstThunk at offset 0 stays unset, so the
// loader has to read the entries from FirstThunk, the table it then overwrites with addresses.
ImportLayout OneLibraryImports(std::uint32_t entry1, std::uint32_t entry2) {
  ImportLayout l;
  l.w.U32(0x1400 + 12, 0x1500);  // Name
  l.w.U32(0x1400 + 16, 0x1600);  // FirstThunk
  l.w.Str(0x1500, "LIB.dll");
  l.w.U32(0x1600, entry1);
  l.w.U32(0x1604, entry2);
  l.w.Str(0x1702, "ByName");
  l.Finish();
  return l;
}

TEST(BindImports, OrdinalEntriesAskByNumberAndNameEntriesByName) {
  // The top bit marks an ordinal and the low 16 bits hold it: 0x80FF0010 asks for 0x10, which is
  // 16, and the FF is ignored. 0x1700 has no top bit, so it is the RVA of a two-byte hint followed
  // by the name at 0x1702.
  ImportLayout l = OneLibraryImports(0x80FF0010u, 0x1700);
  FakeHost host;
  std::vector<std::string> asked;
  host.resolver = [&](const std::string& lib, const std::string& name, std::uint32_t) {
    asked.push_back(lib + "!" + name);
    return 0u;
  };
  const std::uint32_t base = Map(host, l.image.Build(), 0x1234);
  ASSERT_NE(base, 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"LIB.dll!16", "LIB.dll!ByName"}));
  EXPECT_EQ(host.procsAsked, (std::vector<std::string>{"LIB.dll!#16", "LIB.dll!ByName"}));
  EXPECT_EQ(Get32(host.At(base + 0x1600)), 0x70000001u);
  EXPECT_EQ(Get32(host.At(base + 0x1604)), 0x70000002u);
}

TEST(BindImports, AResolverThatAnswersBindsWithoutTheLibrary) {
  ImportLayout l = OneLibraryImports(0x80000003u, 0x1700);
  FakeHost host;
  host.missingLibraries.insert("LIB.dll");
  host.resolver = [](const std::string&, const std::string& name, std::uint32_t context) {
    // The result carries the context and the length of the name: "3" gives 0x5001 and "ByName"
    // gives 0x5006, so the stored words show that both arrived.
    return context + static_cast<std::uint32_t>(name.size());
  };
  const std::uint32_t base = pe::MapImage(host, l.image.Build(), 0x1234, 0x5000);
  ASSERT_NE(base, 0u);
  EXPECT_EQ(Get32(host.At(base + 0x1600)), 0x5001u);
  EXPECT_EQ(Get32(host.At(base + 0x1604)), 0x5006u);
  // Without a resolver nothing supplies the imports: the map fails and leaves nothing.
  FakeHost bare;
  bare.missingLibraries.insert("LIB.dll");
  EXPECT_EQ(Map(bare, l.image.Build()), 0u);
  EXPECT_EQ(bare.LiveRegions(), 0u);
}

TEST(BindImports, FirstDescriptorWithFirstThunkZeroBindsNothing) {
  ImportLayout l;
  // The name alone is set. With FirstThunk left 0 the descriptor binds nothing, and not even its
  // library is opened.
  l.w.U32(0x1400 + 12, 0x1500);
  l.Finish();
  FakeHost host;
  EXPECT_NE(Map(host, l.image.Build()), 0u);
  EXPECT_TRUE(host.librariesOpened.empty());
}

TEST(BindImports, TablesOutsideTheRegionFailBeforeAnyLibraryLoads) {
  struct Case {
    const char* what;
    std::function<void(ImportLayout&)> damage;
  } cases[] = {
      {"descriptor array runs off the region", [](ImportLayout& l) { l.image.Directory(1, 0x2FF8, 40); }},
      {"library name outside", [](ImportLayout& l) { l.w.U32(0x1400 + 12 + 20, 0x7FFFFFFF); }},
      {"library name unterminated", [](ImportLayout& l) {
         l.w.U32(0x1400 + 12 + 20, 0x1FFC);
         l.sizeOfImage = 0x2000;
         for (std::uint32_t a = 0x1FFC; a < 0x2000; ++a) l.w.bytes[a - kData] = 'x';
       }},
      {"thunk table outside", [](ImportLayout& l) { l.w.U32(0x1400 + 16 + 20, 0x40000000); }},
      {"hint/name entry outside", [](ImportLayout& l) { l.w.U32(0x1640, 0x7FFFFFF0); }},
  };
  for (const Case& c : cases) {
    // Two libraries: the damage sits in the second, so a walk that loaded as it went
    // would already have loaded the first.
    ImportLayout l = OneLibraryImports(0x80000001u, 0x1700);
    l.w.U32(0x1414 + 12, 0x1520);
    l.w.U32(0x1414 + 16, 0x1640);
    l.w.Str(0x1520, "SECOND.dll");
    l.w.U32(0x1640, 0x80000002u);
    c.damage(l);
    // Finish resets the directory to 0x1400, which would undo the damage of the first case, so the
    // address is kept and set again. There 0x2FF8 + 40 passes the region's end at 0x3000.
    const std::uint32_t directory = l.image.directories[1][0];
    l.Finish();
    l.image.Directory(1, directory, 40);
    FakeHost host;
    EXPECT_EQ(Map(host, l.image.Build()), 0u) << c.what;
    EXPECT_TRUE(host.librariesOpened.empty()) << c.what;
    EXPECT_EQ(host.LiveRegions(), 0u) << c.what;
  }
}

TEST(NotifyEntryPoint, DllAttachRefusalDetachesAndReleases) {
  Image image = WithData(Writer(kData));
  image.characteristics = 0x2002;
  image.entry = 0x1010;
  FakeHost host;
  host.entryResult = 0;
  EXPECT_EQ(Map(host, image.Build()), 0u);
  ASSERT_EQ(host.entryCalls.size(), 2u);
  EXPECT_EQ(host.entryCalls[0].reason, 1u);
  EXPECT_EQ(host.entryCalls[1].reason, 0u);
  EXPECT_EQ(host.entryCalls[0].entry, image.imageBase + 0x1010);
  EXPECT_EQ(host.entryCalls[0].module, image.imageBase);
  EXPECT_EQ(host.LiveRegions(), 0u);
}

TEST(NotifyEntryPoint, NoEntryRoutineOrAnExeMapsWithoutACall) {
  Image dll = WithData(Writer(kData));
  dll.characteristics = 0x2002;
  dll.entry = 0;
  Image exe = WithData(Writer(kData));
  exe.entry = 0x1010;
  for (const Image& image : {dll, exe}) {
    FakeHost host;
    // A refusing entry routine would fail the map, so a call made by mistake would show in both
    // checks.
    host.entryResult = 0;
    EXPECT_NE(Map(host, image.Build()), 0u);
    EXPECT_TRUE(host.entryCalls.empty());
  }
  Image outside = dll;  // an entry address the region does not hold is never called
  outside.entry = 0x5000;
  FakeHost host;
  EXPECT_EQ(Map(host, outside.Build()), 0u);
  EXPECT_TRUE(host.entryCalls.empty());
}

TEST(UnmapImage, DetachesThenReleasesUnlessTheHeadersLostTheirSignatures) {
  Image image = WithData(Writer(kData));
  image.characteristics = 0x2002;
  image.entry = 0x1010;
  FakeHost host;
  const std::uint32_t base = Map(host, image.Build());
  ASSERT_NE(base, 0u);
  // Spoils the P of the PE signature in the mapped copy. Unmapping then refuses and keeps the
  // region, and works once the byte is back.
  host.At(base + 0x40)[0] = 'X';
  EXPECT_FALSE(pe::UnmapImage(host, base));
  EXPECT_EQ(host.LiveRegions(), 1u);
  host.At(base + 0x40)[0] = 'P';
  EXPECT_TRUE(pe::UnmapImage(host, base));
  // One attach from mapping and one detach; the refused attempt called nothing.
  ASSERT_EQ(host.entryCalls.size(), 2u);
  EXPECT_EQ(host.entryCalls[1].reason, 0u);
  EXPECT_EQ(host.LiveRegions(), 0u);
}

// An export table at 0x1600 with Base 5 and four functions; names stored in the order
// given, their pointer table in sorted order.
struct ExportLayout {
  Writer w{kData};
  Image image;
  ExportLayout(const std::vector<std::pair<std::string, std::uint16_t>>& names,
               std::vector<std::uint32_t> functions = {0x1010, 0x1020, 0, 0x1040}) {
    // Base: the function at index i has ordinal 5 + i, so the four default functions are 5 to 8,
    // and 7, whose entry is 0, is an empty slot.
    w.U32(0x1600 + 16, 5);
    w.U32(0x1600 + 20, static_cast<std::uint32_t>(functions.size()));
    w.U32(0x1600 + 24, static_cast<std::uint32_t>(names.size()));
    w.U32(0x1600 + 28, 0x1700);
    w.U32(0x1600 + 32, 0x1800);
    w.U32(0x1600 + 36, 0x1900);
    for (std::size_t i = 0; i < functions.size(); ++i) w.U32(0x1700 + 4 * static_cast<std::uint32_t>(i), functions[i]);
    // Names stored back to front, so the strings do not follow the table's order.
    std::uint32_t at = 0x1A00;
    std::vector<std::uint32_t> where(names.size());
    for (std::size_t i = names.size(); i-- > 0;) {
      where[i] = at;
      w.Str(at, names[i].first);
      at += static_cast<std::uint32_t>(names[i].first.size()) + 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      w.U32(0x1800 + 4 * static_cast<std::uint32_t>(i), where[i]);
      // This is an index into the function table, not an ordinal: 1 means the second function,
      // which is ordinal 6 with Base 5.
      w.U16(0x1900 + 2 * static_cast<std::uint32_t>(i), names[i].second);
    }
    image = WithData(w);
    // The size matters: a function address within 0x1600 to 0x16FF is taken as the text of a
    // forwarder. The default functions lie outside that range.
    image.Directory(pe::kExportDirectory, 0x1600, 0x100);
  }
};

TEST(FindExport, NamesAndOrdinalsAsTheLookupTextDecides) {
  // The first Twin leads to the empty slot at index 2 and the second to index 3, so a lookup has
  // to go on after a zero. The name "3" leads to a filled slot, yet the text asks for ordinal 3,
  // below Base 5, and finds nothing.
  ExportLayout l({{"3", 3}, {"03", 1}, {"Alpha", 0}, {"Beta", 1}, {"Gamma", 2}, {"Twin", 2}, {"Twin", 3}});
  FakeHost host;
  const std::uint32_t base = Map(host, l.image.Build());
  ASSERT_NE(base, 0u);
  struct Case {
    const char* name;
    std::uint32_t rva;
  } cases[] = {
      {"Alpha", 0x1010}, {"Beta", 0x1020}, {"Gamma", 0}, {"alpha", 0}, {"Twin", 0x1040},  // first nonzero wins
      {"5", 0x1010},     {"6", 0x1020},    {"7", 0},     {"8", 0x1040}, {"4", 0},          // Base - 1
      {"9", 0},                                                                               // Base + count
      {"-3", 0},         {"3", 0},  // a decimal text is an ordinal even when an export bears it as its name
      {"03", 0x1020},    {"+3", 0}, {" 3", 0}, {"3a", 0}, {"", 0},  // names: only "03" is borne
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pe::FindExport(host, base, c.name), c.rva ? base + c.rva : 0u) << '"' << c.name << '"';
  }
}

TEST(FindExport, NameTableReadEntryByEntry) {
  // Names stored apart from each other and not in table order still resolve.
  ExportLayout l({{"First", 0}, {"Second", 1}});
  // Moves the first name's pointer past the other strings. The constructor has already built its
  // image from the older bytes, so image and directory are made again below.
  l.w.U32(0x1800, 0x1E00);
  l.w.Str(0x1E00, "First");
  l.image = WithData(l.w);
  l.image.Directory(pe::kExportDirectory, 0x1600, 0x100);
  FakeHost host;
  const std::uint32_t base = Map(host, l.image.Build());
  EXPECT_EQ(pe::FindExport(host, base, "First"), base + 0x1010);
  EXPECT_EQ(pe::FindExport(host, base, "Second"), base + 0x1020);
}

TEST(FindExport, ForwardedExportsAreFollowedToTheirLibrary) {
  // The functions at 0x1680, 0x16A0 and 0x16C0 lie inside the export directory's range, which is
  // what makes them forwarders.
  ExportLayout l({{"Ticks", 0}, {"ByNumber", 1}, {"Broken", 3}}, {0x1680, 0x16A0, 0, 0x16C0});
  l.w.Str(0x1680, "KERNEL32.GetTickCount");
  l.w.Str(0x16A0, "api-ms-win-core-x.#12");
  l.w.Str(0x16C0, "NoDotHere");
  l.image = WithData(l.w);
  l.image.Directory(pe::kExportDirectory, 0x1600, 0x100);
  FakeHost host;
  const std::uint32_t base = Map(host, l.image.Build());
  EXPECT_EQ(pe::FindExport(host, base, "Ticks"), 0x70000001u);
  // Ordinal 6 is index 1 with Base 5. The forwarder text splits at the dot: the left part gets
  // .dll, and #12 on the right asks for ordinal 12.
  EXPECT_EQ(pe::FindExport(host, base, "6"), 0x70000002u);
  EXPECT_EQ(pe::FindExport(host, base, "Broken"), 0u);
  EXPECT_EQ(host.procsAsked, (std::vector<std::string>{"KERNEL32.dll!GetTickCount", "api-ms-win-core-x.dll!#12"}));
}

TEST(FindExport, ExportTablesOutsideTheImageFailTheMap) {
  struct Case {
    const char* what;
    std::uint32_t field;
    std::uint32_t value;
  } cases[] = {
      {"functions run off", 0x1600 + 28, 0x2FFC},
      {"names run off", 0x1600 + 32, 0x2FFC},
      {"ordinals run off", 0x1600 + 36, 0x2FFE},
      {"huge function count", 0x1600 + 20, 0x40000000},
      {"a name outside", 0x1800, 0x90000000},
  };
  for (const Case& c : cases) {
    ExportLayout l({{"A", 0}, {"B", 1}});
    // In a region of 0x3000 bytes the four functions from 0x2FFC would end at 0x300C, the two
    // names at 0x3004 and the two ordinals from 0x2FFE at 0x3002. A count of 0x40000000 times 4 is
    // 2^32, which becomes 0 in 32 bits, so the size check can't be done in that width.
    l.w.U32(c.field, c.value);
    l.image = WithData(l.w);
    l.image.sizeOfImage = 0x3000;
    l.image.Directory(pe::kExportDirectory, 0x1600, 0x100);
    FakeHost host;
    EXPECT_EQ(Map(host, l.image.Build()), 0u) << c.what;
    EXPECT_EQ(host.LiveRegions(), 0u) << c.what;
  }
}

TEST(AlignUp, RoundsUpToMultiples) {
  EXPECT_EQ(pe::AlignUp(0, 0x1000), 0u);
  EXPECT_EQ(pe::AlignUp(1, 0x1000), 0x1000u);
  EXPECT_EQ(pe::AlignUp(0x1000, 0x1000), 0x1000u);
  EXPECT_EQ(pe::AlignUp(0x28001, 0x200), 0x28200u);
  // The result is wider than 32 bits so that this case doesn't wrap to 0, and an end beyond 4 GiB
  // can be told from a small one.
  EXPECT_EQ(pe::AlignUp(0xFFFFFFFFu, 0x1000), 0x100000000ull);
}

}  // namespace
