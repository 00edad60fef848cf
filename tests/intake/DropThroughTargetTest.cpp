// Real files dropped through the drop target that OLE holds for the real main window:
// a CF_HDROP data object carrying the files' paths, as a file manager hands it over.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Wide_win.h"
#include "harness/TestSupport.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using testsupport::Gbk;
using testsupport::TempDir;
using testsupport::WriteBytes;

// A data object that offers only CF_HDROP: a DROPFILES block with wide paths.
class FileListObject final : public IDataObject {
 public:
  explicit FileListObject(const std::vector<std::wstring>& paths) {
    for (const std::wstring& p : paths) names_.append(p).push_back(L'\0');
    names_.push_back(L'\0');
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const std::size_t bytes = sizeof(DROPFILES) + names_.size() * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!memory) return E_OUTOFMEMORY;
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(drop + 1, names_.data(), names_.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ULONG references_ = 1;
  std::wstring names_;
};

class DropThroughTarget : public uitest::MainWindowTest {
 protected:
  // Drags the files over the window and drops them as a copy, then lets the window catch up.
  void DropFiles(const std::vector<std::wstring>& paths) {
    auto* target = static_cast<IDropTarget*>(::GetPropW(Main(), L"OleDropTargetInterface"));
    ASSERT_NE(target, nullptr);
    auto* data = new FileListObject(paths);
    const POINTL at{400, 300};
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
  TextArray Rows() {
    TextArray rows;
    for (int i = 0; i < UrlList::RowCount(); ++i) rows.push_back(UrlList::GetCell(i, 0));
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
  ASSERT_TRUE(WriteBytes(file, " http://site.quenlo.test/1\r\n\r\nhttp://site.quenlo.test/2\nhttp://site.quenlo.test/3"));
  DropFiles({file});
  EXPECT_EQ(Rows(), (TextArray{"http://site.quenlo.test/1", "http://site.quenlo.test/2", "http://site.quenlo.test/3"}));
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"http://site.quenlo.test/1", L"http://site.quenlo.test/2",
                                                L"http://site.quenlo.test/3"}));
}

TEST_F(DropThroughTarget, TwoFilesImportInDropOrder) {
  const std::wstring a = dir.File(L"a.txt"), b = dir.File(L"b 中文.txt");
  ASSERT_TRUE(WriteBytes(a, "http://a/1\r\nhttp://a/2\r\n"));
  const std::u8string utf8 = u8"\uFEFFhttp://b/中文\r\n";
  ASSERT_TRUE(WriteBytes(b, std::string(utf8.begin(), utf8.end())));
  DropFiles({b, a});
  EXPECT_EQ(Rows(), (TextArray{Gbk(u8"http://b/中文"), "http://a/1", "http://a/2"}));
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"http://b/中文", L"http://a/1", L"http://a/2"}));
}

TEST_F(DropThroughTarget, ReadOnlyUtf16FileImports) {
  const std::wstring file = dir.File(L"只读.txt");
  const std::u16string text = u"\uFEFFhttp://c/页面\r\nhttp://c/2\r";
  ASSERT_TRUE(WriteBytes(file, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)));
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  DropFiles({file});
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Rows(), (TextArray{Gbk(u8"http://c/页面"), "http://c/2"}));
}

TEST_F(DropThroughTarget, EndMarkAndZeroByteEndTheImport) {
  const std::wstring mark = dir.File(L"mark.txt"), zero = dir.File(L"zero.txt");
  ASSERT_TRUE(WriteBytes(mark, "http://d/1\r\nhttp://d/2\x1A\r\nhttp://d/3\r\n"));
  ASSERT_TRUE(WriteBytes(zero, std::string("http://e/1\r\n\0http://e/2\r\n", 24)));
  DropFiles({mark, zero});
  EXPECT_EQ(Rows(), (TextArray{"http://d/1", "http://d/2", "http://e/1"}));
}

}  // namespace
