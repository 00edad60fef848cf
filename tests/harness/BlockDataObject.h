// A data object for drag-and-drop tests: one block of bytes per clipboard format, as a
// drag of text, of a link or of files from another program offers them.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

// Serves stored byte blocks as HGLOBAL media to whoever receives the drag. A test fills it through
// Add; QueryGetData and GetData both look formats up through Find, so they agree on what is
// offered. Each successful GetData copies the block into new global memory, which leaves the
// stored bytes untouched by the receiver. The object counts its references and deletes itself at
// zero, so it has to be created with new.
class BlockDataObject final : public IDataObject {
 public:
  void Add(CLIPFORMAT format, std::string bytes) { blocks_.push_back({format, std::move(bytes)}); }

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
    // The count is copied to a local because no member may be read after delete this.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    const Block* block = Find(format);
    if (!block) return DV_E_FORMATETC;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, block->bytes.size());
    if (!memory) return E_OUTOFMEMORY;
    std::memcpy(::GlobalLock(memory), block->bytes.data(), block->bytes.size());
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object named, ReleaseStgMedium frees the memory itself, so ownership passes
    // to the receiver.
    medium->pUnkForRelease = nullptr;
    ++dataHandedOut;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override { return Find(format) ? S_OK : DV_E_FORMATETC; }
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

  // Counts successful GetData calls only, so a test can tell a target that fetched data from one
  // that merely asked.
  int dataHandedOut = 0;

 private:
  struct Block {
    CLIPFORMAT format;
    std::string bytes;
  };
  const Block* Find(const FORMATETC* format) const {
    // tymed is a bit mask: a request for TYMED_HGLOBAL | TYMED_ISTREAM matches too.
    if (!format || !(format->tymed & TYMED_HGLOBAL)) return nullptr;
    for (const Block& b : blocks_) {
      // The first block of a format wins. The pointer is good until the next Add, which may move
      // the blocks.
      if (b.format == format->cfFormat) return &b;
    }
    return nullptr;
  }
  // Starts at one, the creator's own reference, which the creator must Release.
  ULONG references_ = 1;
  std::vector<Block> blocks_;
};

// The CF_HDROP block a file manager hands over: a DROPFILES header and the wide paths,
// each ended by a zero, the list ended by one more.
inline std::string DropFilesBlock(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& p : paths) names.append(p).push_back(L'\0');
  // The paths "a" and "bc" give a, 0, b, c, 0, 0: six characters, 12 bytes after the header.
  names.push_back(L'\0');
  DROPFILES header{};
  // The offset from the block's start to the names, which follow the header directly.
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::string block(reinterpret_cast<const char*>(&header), sizeof header);
  block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));
  return block;
}

}  // namespace testsupport
