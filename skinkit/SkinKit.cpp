// skinkit.dll: the entry routine, SkinAttachRes and the kit's state. The kit links
// no C runtime and uses no thread-local storage: a loader that maps it from memory
// needs to run nothing but its entry routine.
#include "SkinKit.h"

#include <commctrl.h>

namespace kit {

skin::Colours g_colours;
Brushes g_brushes;
bool g_skinned = false;

void UseColours(const skin::Colours& colours) {
  Brushes made;
  for (std::uint32_t i = 0; i < skin::kSlotCount; ++i) made.slot[i] = ::CreateSolidBrush(colours.value[i]);
  const Brushes old = g_brushes;
  g_colours = colours;
  g_brushes = made;
  for (std::uint32_t i = 0; i < skin::kSlotCount; ++i) {
    if (old.slot[i]) ::DeleteObject(old.slot[i]);
  }
}

}  // namespace kit

// The compiler may call these for copies and zeroing; without a C runtime the kit
// brings its own. The loops are kept from turning back into calls to themselves.
extern "C" __attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memset(void* dst, int value,
                                                                                       size_t n) {
  auto* p = static_cast<unsigned char*>(dst);
  while (n--) *p++ = static_cast<unsigned char>(value);
  return dst;
}

extern "C" __attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memcpy(void* dst, const void* src,
                                                                                       size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  while (n--) *d++ = *s++;
  return dst;
}

extern "C" BOOL WINAPI SkinKitEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// Skins every window of the calling thread, now and from now on, with the skin in
// data (see SKIN-FORMAT.md). password and the three integers are reserved: version 1
// skins are not encrypted. A skin that fails any check changes nothing and its
// status comes back; 0 means the skin is in force.
extern "C" __declspec(dllexport) DWORD WINAPI SkinAttachRes(const BYTE* data, DWORD size, const char* password,
                                                            DWORD reserved1, DWORD reserved2, DWORD reserved3) {
  (void)password;
  (void)reserved1;
  (void)reserved2;
  (void)reserved3;
  skin::Colours colours;
  const skin::Status status = skin::ParseSkin(data, size, colours);
  if (status != skin::kOk) return status;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (!kit::HookThisThread()) return skin::kNoHook;
  kit::UseColours(colours);
  kit::g_skinned = true;
  kit::SkinThreadWindows();
  return skin::kOk;
}
