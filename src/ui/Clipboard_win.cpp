// The clipboard's Unicode text, written and read through the W-side format so that
// the Chinese text goes right both ways.
#include "ui/Clipboard_win.h"

#include <cstring>
#include <string>

#include "base/Encoding.h"
#include "base/UniqueHandle.h"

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
  const std::wstring wide = Utf16FromGbk(text);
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

std::optional<std::wstring> ClipboardUnicodeText(HWND owner) {
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  const OpenedClipboard clipboard(owner);
  if (!clipboard) return std::nullopt;
  // Owned by the clipboard: only locked here, never freed.
  const HANDLE memory = ::GetClipboardData(CF_UNICODETEXT);
  if (!memory) return std::nullopt;
  const auto* at = static_cast<const wchar_t*>(::GlobalLock(memory));
  if (!at) return std::nullopt;
  // The text ends at its zero, or at the block's end when a program left the zero out.
  const std::size_t capacity = ::GlobalSize(memory) / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < capacity && at[length] != L'\0') ++length;
  std::optional<std::wstring> text;
  try {
    text.emplace(at, length);
  } catch (...) {
    text.reset();
  }
  ::GlobalUnlock(memory);
  return text;
}
