// The drop target over OLE: accepts only lists of files (CF_HDROP) and hands their
// paths, as GBK text, to the dropped-files handler on the main thread.
#include "ui/FileDropTarget_win.h"

#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <new>

#include "base/UniqueHandle.h"
#include "base/Wide_win.h"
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

// The dropped paths in the data object's order, converted with code page 936.
TextArray DroppedPaths(HDROP drop) {
  TextArray paths;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  paths.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(got);
    paths.push_back(TextFromWide(path));
  }
  return paths;
}

std::atomic<FileDropTarget::DroppedHandler> g_handler{nullptr};

void HandOn(std::string_view paths) {
  const FileDropTarget::DroppedHandler handler = g_handler.load();
  if (handler) handler(paths);
}

// OLE calls the target on the thread that registered it, the main thread, so the
// handler runs there directly.
class DropTarget final : public IDropTarget {
 public:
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
      Text paths;
      {
        ScopedMedium medium;
        if (!medium.Fetch(data)) {
          *effect = DROPEFFECT_NONE;
          return S_OK;
        }
        paths = drop::JoinDroppedPaths(DroppedPaths(medium.drop()));
      }
      HandOn(paths);
    } catch (...) {
      // Nothing may leave an OLE callback; the drop is simply lost.
      *effect = DROPEFFECT_NONE;
      return E_UNEXPECTED;
    }
    return S_OK;
  }

 private:
  ~DropTarget() = default;
  DWORD EffectFor(DWORD keyState, DWORD allowed) const {
    return accepted_ ? drop::ChooseEffect(keyState, allowed) : DROPEFFECT_NONE;
  }

  std::atomic<ULONG> references_{1};
  bool accepted_ = false;
};

void ReleaseTarget(DropTarget* target) { target->Release(); }

struct Attachment {
  HWND window = nullptr;
  UniqueHandle<DropTarget*, ReleaseTarget> target;
};

Attachment& Current() {
  static Attachment attachment;
  return attachment;
}

}  // namespace

namespace FileDropTarget {

bool Register(HWND window) {
  Attachment& current = Current();
  if (current.window || !window) return false;
  UniqueHandle<DropTarget*, ReleaseTarget> target(new (std::nothrow) DropTarget);
  if (!target) return false;
  if (FAILED(::RegisterDragDrop(window, target.get()))) return false;
  current.window = window;
  current.target = std::move(target);
  return true;
}

void Revoke() {
  Attachment& current = Current();
  if (!current.window) return;
  ::RevokeDragDrop(current.window);
  current.window = nullptr;
  current.target.reset();
}

HWND AttachedWindow() { return Current().window; }

void SetDroppedHandler(DroppedHandler handler) { g_handler.store(handler); }

}  // namespace FileDropTarget
