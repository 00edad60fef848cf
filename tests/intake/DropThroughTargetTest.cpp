// Real files dropped through the drop target that OLE holds for the real main window:
// a CF_HDROP data object carrying the files' paths, as a file manager hands it over,
// into the list as the program puts them there.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness/BlockDataObject.h"
#include "harness/TestSupport.h"
#include "intake/UrlFile.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using testsupport::Gbk;
using testsupport::TempDir;
using testsupport::WriteBytes;


// Each test writes real files, passes their paths through the window's registered drop target, and
// compares the resulting rows with the expected addresses. The drop reaches the handler set in
// Handlers(), which reads the files and replaces the list. Column0() then reads the rows the
// program stores, and Shown() reads what the control displays, so a row that is stored but not
// displayed makes a test fail.
class DropThroughTarget : public uitest::MainWindowTest {
 protected:
  // The program's own handling: every dropped file's rows replace the list.
  MainWindowHandlers Handlers() override {
    MainWindowHandlers handlers = uitest::UiHandlers();
    handlers.onFilesDropped = [this](const std::vector<std::wstring>& paths) {
      Rows().Replace(ReadDroppedFiles(paths));
    };
    return handlers;
  }
  // Drags the files over the window and drops them as a copy, then lets the window catch up.
  void DropFiles(const std::vector<std::wstring>& paths) {
    // OLE keeps the registered target in this window property. The pointer is borrowed without an
    // added reference, so it isn't released here.
    auto* target = static_cast<IDropTarget*>(::GetPropW(Main(), L"OleDropTargetInterface"));
    ASSERT_NE(target, nullptr);
    auto* data = new testsupport::BlockDataObject;
    data->Add(CF_HDROP, testsupport::DropFilesBlock(paths));
    const POINTL at{400, 300};
    // The effect goes in as what the source allows and comes back as what the target chose, so it
    // is set to copy again before each call.
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragOver(MK_LBUTTON, at, &effect), S_OK);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->Drop(data, MK_LBUTTON, at, &effect), S_OK);
    data->Release();
    uitest::Pump();
  }
  TextArray Column0() {
    TextArray rows;
    // Cells come back as GBK bytes, which is why Chinese text is compared through Gbk(), while
    // Shown() gives wide strings.
    for (int i = 0; i < Rows().RowCount(); ++i) rows.push_back(Rows().GetCell(i, 0));
    return rows;
  }
  // Column 0 as the list view itself shows it.
  std::vector<std::wstring> Shown() {
    const HWND list = ::FindWindowExW(Main(), nullptr, L"SysListView32", nullptr);
    std::vector<std::wstring> shown;
    const int n = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) shown.push_back(uitest::ListCellText(list, i, 0));
    return shown;
  }
  TempDir dir{L"经由拖放"};
};

TEST_F(DropThroughTarget, OneFileFillsTheList) {
  const std::wstring file = dir.File(L"网址.txt");
  // Covers a leading space, an empty line, both line endings and a last line without one: three
  // rows remain.
  ASSERT_TRUE(WriteBytes(file, " http://site.quenlo.test/1\r\n\r\nhttp://site.quenlo.test/2\nhttp://site.quenlo.test/3"));
  DropFiles({file});
  EXPECT_EQ(Column0(), (TextArray{"http://site.quenlo.test/1", "http://site.quenlo.test/2", "http://site.quenlo.test/3"}));
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"http://site.quenlo.test/1", L"http://site.quenlo.test/2",
                                                L"http://site.quenlo.test/3"}));
}

TEST_F(DropThroughTarget, TwoFilesImportInDropOrder) {
  const std::wstring a = dir.File(L"a.txt"), b = dir.File(L"b 中文.txt");
  ASSERT_TRUE(WriteBytes(a, "http://a/1\r\nhttp://a/2\r\n"));
  const std::u8string utf8 = u8"\uFEFFhttp://b/中文\r\n";
  ASSERT_TRUE(WriteBytes(b, std::string(utf8.begin(), utf8.end())));
  // b goes first, so sorting by name would give the wrong order.
  DropFiles({b, a});
  EXPECT_EQ(Column0(), (TextArray{Gbk(u8"http://b/中文"), "http://a/1", "http://a/2"}));
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"http://b/中文", L"http://a/1", L"http://a/2"}));
}

TEST_F(DropThroughTarget, ReadOnlyUtf16FileImports) {
  const std::wstring file = dir.File(L"只读.txt");
  const std::u16string text = u"\uFEFFhttp://c/页面\r\nhttp://c/2\r";
  // The length is in bytes, two for each UTF-16 unit; the mark is stored as FF FE.
  ASSERT_TRUE(WriteBytes(file, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)));
  // Set only after writing, since a read-only file can't be opened for writing.
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  DropFiles({file});
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Column0(), (TextArray{Gbk(u8"http://c/页面"), "http://c/2"}));
}

TEST_F(DropThroughTarget, EndMarkAndZeroByteEndTheImport) {
  const std::wstring mark = dir.File(L"mark.txt"), zero = dir.File(L"zero.txt");
  // 0x1A ends this file only: d/2 stays, d/3 is lost, and the next file is still read.
  ASSERT_TRUE(WriteBytes(mark, "http://d/1\r\nhttp://d/2\x1A\r\nhttp://d/3\r\n"));
  // The explicit length carries the text past the zero byte, where a plain C string would stop.
  ASSERT_TRUE(WriteBytes(zero, std::string("http://e/1\r\n\0http://e/2\r\n", 24)));
  DropFiles({mark, zero});
  EXPECT_EQ(Column0(), (TextArray{"http://d/1", "http://d/2", "http://e/1"}));
}

TEST_F(DropThroughTarget, AFileInAFolderNamedOutsideGbk) {
  // GBK has no codes for these characters, so the path must stay wide until the file is opened.
  TempDir named(L"한국어 \U00020000");
  const std::wstring file = named.File(L"网址.txt");
  ASSERT_TRUE(WriteBytes(file, "http://site.quenlo.test/k1\r\n"));
  DropFiles({file});
  EXPECT_EQ(Column0(), (TextArray{"http://site.quenlo.test/k1"}));
}

}  // namespace
