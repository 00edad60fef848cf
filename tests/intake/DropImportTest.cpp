// Dropped text files, real files on disk: one row per line, in file order, from files
// of any editor and encoding, in folders of any name.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include "harness/TestSupport.h"
#include "intake/UrlFile.h"

namespace {

using testsupport::Gbk;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Unpacks the rows into a TextArray so that a test can compare them with a plain list.
TextArray Dropped(const std::vector<std::wstring>& paths) { return ReadDroppedFiles(paths).ToTextArray(); }

// Puts the byte order mark first, then two bytes per unit. 中 (U+4E2D) becomes 4E 2D in big-endian
// order and 2D 4E in little-endian order.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

std::string Utf8Bytes(std::u8string_view text) { return std::string(text.begin(), text.end()); }

class DropImport : public ::testing::Test {
 protected:
  // Writes the bytes to a file of its own and drops it.
  TextArray Import(std::string_view bytes) {
    // The counter gives each call in a test a new name, so no case reads or overwrites the file of
    // the one before.
    const std::wstring path = dir.File(L"列表" + std::to_wstring(++files) + L".txt");
    EXPECT_TRUE(WriteBytes(path, bytes));
    return Dropped({path});
  }
  TempDir dir{L"拖放导入"};
  int files = 0;
};

// The bytes are a std::string with its own length, so a case can contain zero bytes.
struct LineCase {
  const char* name;
  std::string bytes;
  TextArray rows;
};

TEST_F(DropImport, LinesBecomeRows) {
  const LineCase cases[] = {
      {"CR LF without a final line end", "a\r\nb\r\nc", {"a", "b", "c"}},
      {"CR LF with a final line end", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
      {"LF alone", "a\nb\nc\n", {"a", "b", "c"}},
      {"CR alone", "a\rb\rc", {"a", "b", "c"}},
      {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"empty lines skipped", "a\r\n\r\n\n\r\nb\r\n   \r\n\t\r\n", {"a", "b"}},
      {"spaces and tabs trimmed", "  http://a/1 \t\r\n\thttp://a/2\r\n", {"http://a/1", "http://a/2"}},
      {"full-width spaces trimmed", Gbk(u8"　http://a/中文　 \r\n　　\r\n"), {Gbk(u8"http://a/中文")}},
      {"a character ending in 0xA1 is kept", Gbk(u8"http://a/啊\r\nhttp://a/啊　"),
       {Gbk(u8"http://a/啊"), Gbk(u8"http://a/啊")}},
      {"inner spaces kept", "http://a/x y\r\n", {"http://a/x y"}},
      {"GBK kept as it is", Gbk(u8"http://例子.cn/页面\r\n"), {Gbk(u8"http://例子.cn/页面")}},
      {"no line end at all", "http://a/only", {"http://a/only"}},
      {"0x1A ends the import", "a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
      {"zero byte ends the import", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {"empty file", "", {}},
      {"first byte 0x1A", "\x1A" "a\r\n", {}},
      {"UTF-8 mark", Utf8Bytes(u8"\uFEFFhttp://a/中文\r\nhttp://a/2\r\n"), {Gbk(u8"http://a/中文"), "http://a/2"}},
      {"UTF-8 mark, character outside GBK", Utf8Bytes(u8"\uFEFFhttp://a/😀\n"), {"http://a/%F0%9F%98%80"}},
      {"UTF-8 mark, full-width space", Utf8Bytes(u8"\uFEFF　http://a/1　\r\n"), {"http://a/1"}},
      {"UTF-16 LE mark", Utf16(u"http://a/中文\r\nhttp://a/2\nhttp://a/3", false),
       {Gbk(u8"http://a/中文"), "http://a/2", "http://a/3"}},
      {"UTF-16 BE mark", Utf16(u"http://a/中文\rhttp://a/2\r\n", true), {Gbk(u8"http://a/中文"), "http://a/2"}},
      {"UTF-16 with a zero unit", Utf16(std::u16string(u"a\r\nb\0c\r\n", 7), false), {"a", "b"}},
      {"only the mark", "\xEF\xBB\xBF", {}},
      // A control character would split the row's line in success.txt and the push:
      // it is percent-encoded, whatever the file's encoding.
      {"binary bytes", std::string("\x01\x02\xFF\xFE\xFD\r\n\x7F\x80", 9), {"%01%02\xFF\xFE\xFD", "%7F\x80"}},
      {"control characters inside a line", "http://a/x\ty\x01z\x1B\r\n", {"http://a/x%09y%01z%1B"}},
      {"UTF-16, a control character", Utf16(u"http://a/\u0007\u4E2D\r\n", false), {Gbk(u8"http://a/%07中")}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Import(c.bytes), c.rows);
  }
}

TEST_F(DropImport, ReadOnlyFileImports) {
  const std::wstring path = dir.File(L"只读.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/1\r\nhttp://a/2\r\n"));
  // Opening such a file with write access would fail, so the import has to ask for reading alone.
  // The attribute is reset at the end because Windows refuses to delete a read-only file.
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Dropped({path}), (TextArray{"http://a/1", "http://a/2"}));
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(DropImport, FileAnEditorHoldsOpenImports) {
  const std::wstring path = dir.File(L"打开中.txt");
  ASSERT_TRUE(WriteBytes(path, "http://a/1\r\n"));
  // This handle has write access, so another open succeeds only if its own share mode allows
  // writing. A reader that shares reading alone would get a sharing violation here.
  const HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The import runs while the handle is open. Closing it first would leave nothing to test.
  const TextArray rows = Dropped({path});
  ::CloseHandle(held);
  EXPECT_EQ(rows, (TextArray{"http://a/1"}));
}

TEST_F(DropImport, SeveralFilesImportInDropOrder) {
  const std::wstring a = dir.File(L"a.txt"), b = dir.File(L"b.txt"), c = dir.File(L"c.txt");
  ASSERT_TRUE(WriteBytes(a, "http://a/1\r\nhttp://a/2\r\n"));
  ASSERT_TRUE(WriteBytes(b, Utf8Bytes(u8"\uFEFFhttp://b/中文")));
  ASSERT_TRUE(WriteBytes(c, "http://c/1\n"));
  // The order b, a, c differs from both the order of names and the order of writing, so sorted
  // rows would fail. The missing file in between adds nothing and does not stop the files after
  // it. b has no final line end, yet its last row must not run into the first row of a.
  EXPECT_EQ(Dropped({b, dir.File(L"gone.txt"), a, c}),
            (TextArray{Gbk(u8"http://b/中文"), "http://a/1", "http://a/2", "http://c/1"}));
}

TEST_F(DropImport, FileThatIsGoneGivesNoRows) {
  // A missing file, an empty path and an empty list all end in no rows, without an error for the
  // caller to handle.
  EXPECT_EQ(Dropped({dir.File(L"没有这个文件.txt")}), TextArray{});
  EXPECT_EQ(Dropped({L""}), TextArray{});
  EXPECT_EQ(Dropped({}), TextArray{});
}

TEST_F(DropImport, FilesInFoldersNamedOutsideGbkImport) {
  // Names GBK has no characters for: the path must stay wide all the way to the open.
  for (const wchar_t* folder : {L"한국어", L"\U00020000", L"Ελληνικά 文件"}) {
    SCOPED_TRACE(testing::Message() << "folder " << folder);
    // Each round has its own folder, removed from scope before the next one. The file name inside
    // holds an emoji, so folder and file name both need the wide path.
    TempDir named(folder);
    const std::wstring path = named.File(L"网址 😀.txt");
    ASSERT_TRUE(WriteBytes(path, "http://site.quenlo.test/1\r\nhttp://site.quenlo.test/2\r\n"));
    EXPECT_EQ(Dropped({path}), (TextArray{"http://site.quenlo.test/1", "http://site.quenlo.test/2"}));
  }
}

TEST_F(DropImport, LargeFileKeepsEveryLineInOrder) {
  std::string bytes;
  // Even numbers end in CR LF and odd ones in LF, so the two line ends alternate through the whole
  // file.
  for (int i = 0; i < 200000; ++i) bytes += "http://site.quenlo.test/page-" + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  const TextArray rows = Import(bytes);
  // Fatal on a wrong count, because front(), back() and the index below need the rows to exist.
  ASSERT_EQ(rows.size(), 200000u);
  EXPECT_EQ(rows.front(), "http://site.quenlo.test/page-0");
  EXPECT_EQ(rows[123456], "http://site.quenlo.test/page-123456");
  EXPECT_EQ(rows.back(), "http://site.quenlo.test/page-199999");
}

// The peak of committed memory (under Wine it counts what the calling thread commits).
std::size_t PeakCommitted() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  // The peak never falls, so memory released before a reading is still counted. A failed query
  // gives 0, which the test using it rejects.
  return ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakPagefileUsage
                                                                                          : 0;
}

// 200 MB without a single line end: one row, and memory within twice the file.
TEST_F(DropImport, HugeFileWithoutLineEndsIsOneRow) {
  // 200 × 1,048,576 = 209,715,200 bytes, an exact multiple of the chunk below, so the finished
  // file has exactly this size.
  constexpr std::size_t kSize = std::size_t{200} << 20;
  const std::wstring path = dir.File(L"huge.txt");
  {
    // Written a megabyte at a time, so the test itself never holds the whole file.
    const HANDLE out = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    std::string chunk(1 << 20, 'a');
    // Seven characters replace seven, so the chunk keeps its size.
    chunk.replace(0, 7, "http://");
    for (std::size_t done = 0; done < kSize; done += chunk.size()) {
      DWORD written = 0;
      ::WriteFile(out, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
      chunk.assign(chunk.size(), 'a');
    }
    ::CloseHandle(out);
  }
  // Read after the file is written, so that the cost of writing it is part of the baseline.
  const std::size_t before = PeakCommitted();
  ASSERT_GT(before, 0u);
  // Kept as PackedTexts: going through Dropped would add a TextArray copy of the row to the peak
  // being measured.
  const PackedTexts rows = ReadDroppedFiles({path});
  const std::size_t grown = PeakCommitted() - before;
  EXPECT_GE(grown, kSize);  // the file was held
  // The limit is 2 × 200 + 16 = 416 MiB, so a third full copy of the file would exceed it.
  EXPECT_LE(grown, 2 * kSize + (16u << 20)) << grown;  // the file and its one row, and a little
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), kSize);
}

}  // namespace
