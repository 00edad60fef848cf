// The drop target over OLE: accepts only lists of files (CF_HDROP) and hands their
// paths, wide, to the dropped-files handler on the window's thread.
#include "ui/FileDropTarget_win.h"

#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "ui/DropRules.h"

namespace {

FORMATETC FileListFormat() { return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The storage medium a data object handed out, given back when the owner goes.
class ScopedMedium {
 public:
  ScopedMedium() = default;
  ~ScopedMedium() {
    if (filled_) ::ReleaseStgMedium(&medium_);
  }
  ScopedMedium(const ScopedMedium&) = delete;
  ScopedMedium& operator=(const ScopedMedium&) = delete;
  bool Fetch(IDataObject* data) {
    FORMATETC format = FileListFormat();
    filled_ = SUCCEEDED(data->GetData(&format, &medium_));
    return filled_ && medium_.tymed == TYMED_HGLOBAL && medium_.hGlobal;
  }
  [[nodiscard]] HDROP drop() const { return static_cast<HDROP>(medium_.hGlobal); }

 private:
  STGMEDIUM medium_{};
  bool filled_ = false;
};

// The dropped paths in the data object's order, as the shell gives them.
std::vector<std::wstring> DroppedPaths(HDROP drop) {
  std::vector<std::wstring> paths;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  paths.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(got);
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace

// OLE calls the target on the thread that registered it, the window's thread, so the
// handler runs there directly.
class FileDropTarget::Target final : public IDropTarget {
 public:
  explicit Target(DroppedHandler handler) : handler_(std::move(handler)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
      *out = static_cast<IDropTarget*>(this);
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

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    FORMATETC format = FileListFormat();
    accepted_ = data && data->QueryGetData(&format) == S_OK;
    *effect = EffectFor(keyState, *effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    *effect = EffectFor(keyState, *effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    accepted_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    *effect = EffectFor(keyState, *effect);
    accepted_ = false;
    if (*effect == DROPEFFECT_NONE || !data) return S_OK;
    try {
      std::vector<std::wstring> paths;
      {
        ScopedMedium medium;
        if (!medium.Fetch(data)) {
          *effect = DROPEFFECT_NONE;
          return S_OK;
        }
        paths = DroppedPaths(medium.drop());
      }
      if (handler_) handler_(paths);
    } catch (...) {
      // Nothing may leave an OLE callback; the drop is simply lost.
      *effect = DROPEFFECT_NONE;
      return E_UNEXPECTED;
    }
    return S_OK;
  }

 private:
  ~Target() = default;
  DWORD EffectFor(DWORD keyState, DWORD allowed) const {
    return accepted_ ? drop::ChooseEffect(keyState, allowed) : DROPEFFECT_NONE;
  }

  std::atomic<ULONG> references_{1};
  bool accepted_ = false;
  DroppedHandler handler_;
};

void FileDropTarget::ReleaseTarget::operator()(Target* target) const { target->Release(); }

bool FileDropTarget::Register(HWND window, DroppedHandler handler) {
  if (window_ || !window) return false;
  std::unique_ptr<Target, ReleaseTarget> target(new (std::nothrow) Target(std::move(handler)));
  if (!target) return false;
  if (FAILED(::RegisterDragDrop(window, target.get()))) return false;
  window_ = window;
  target_ = std::move(target);
  return true;
}

void FileDropTarget::Revoke() {
  if (!window_) return;
  ::RevokeDragDrop(window_);
  window_ = nullptr;
  target_.reset();
}
