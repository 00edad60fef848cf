// The clipboard's Unicode text, written through the W-side format so that any
// program pastes the Chinese text right.
#include "ui/Clipboard_win.h"

#include <cstring>
#include <string>

#include "base/UniqueHandle.h"
#include "base/Wide_win.h"

namespace {

void FreeGlobal(HGLOBAL memory) { ::GlobalFree(memory); }
using UniqueGlobal = UniqueHandle<HGLOBAL, FreeGlobal>;

// Holds the clipboard open; another program may have it for a moment, so the opening
// is tried a few times.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
      open_ = ::OpenClipboard(owner) != FALSE;
      if (!open_) ::Sleep(10);
    }
  }
  ~OpenedClipboard() {
    if (open_) ::CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

}  // namespace

bool CopyTextToClipboard(HWND owner, std::string_view text) {
  const std::wstring wide = WideFromText(text);
  UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t)));
  if (!memory) return false;
  void* at = ::GlobalLock(memory.get());
  if (!at) return false;
  std::memcpy(at, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  ::GlobalUnlock(memory.get());

  const OpenedClipboard clipboard(owner);
  if (!clipboard || !::EmptyClipboard()) return false;
  if (!::SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
  (void)memory.release();  // the clipboard owns it now
  return true;
}
