// The thread's creation hook and the subclass procedures: each window of the thread
// is subclassed by its class when it is created, and the procedures route the
// messages the skin answers to the painting code.
#include "SkinKit.h"

#include <commctrl.h>

#include "GdiOwners.h"

namespace kit {

namespace {

// Holds the window's original procedure. Its presence also marks the window as subclassed, which
// SkinWindow tests first.
constexpr wchar_t kProcProp[] = L"QuenloSkin.Proc";
// Holds the Kind as an integer. A window without the property reads as 0, which is kNone.
constexpr wchar_t kKindProp[] = L"QuenloSkin.Kind";
// PaintButton in SkinPaint.cpp reads this property by the same literal, so the two strings must
// change together.
constexpr wchar_t kHotProp[] = L"QuenloSkin.Hot";

// Hooks of the threads that called SkinAttachRes; a process skins few threads.
constexpr int kMaxThreads = 16;
struct ThreadHook {
  DWORD thread;
  HHOOK hook;
};
// Zeroed at load; an entry whose hook is null is free.
ThreadHook g_hooks[kMaxThreads];

bool SameName(const wchar_t* a, const wchar_t* b) { return ::lstrcmpiW(a, b) == 0; }

Kind KindOf(HWND hwnd) { return static_cast<Kind>(reinterpret_cast<INT_PTR>(::GetPropW(hwnd, kKindProp))); }

LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kProcProp));
  if (!original) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  // CallWindowProcW is needed because the stored value can be a handle rather than a plain address
  // when the window's procedure is of the other character set (ANSI or Unicode).
  return ::CallWindowProcW(original, hwnd, message, wParam, lParam);
}

// The window goes: the original procedure comes back and the marks go.
LRESULT Unsubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before the properties are removed, since the original must still get WM_NCDESTROY to
  // release its own data.
  const auto original = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kProcProp));
  if (original) ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  ::RemovePropW(hwnd, kProcProp);
  ::RemovePropW(hwnd, kKindProp);
  ::RemovePropW(hwnd, kHotProp);
  if (!original) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  return ::CallWindowProcW(original, hwnd, message, wParam, lParam);
}

void FillClient(HWND hwnd, HDC dc, skin::Slot slot) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  ::FillRect(dc, &client, Brush(slot));
}

// Frames and dialogs: the background, their controls' colours and the list rows.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const Kind kind = KindOf(hwnd);
  switch (message) {
    case WM_ERASEBKGND:
      FillClient(hwnd, reinterpret_cast<HDC>(wParam), kind == kDialog ? skin::kDialogBack : skin::kWindowBack);
      // Nonzero tells the system that the background is done, so the class brush is not painted
      // over it.
      return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORLISTBOX:
      return ControlColour(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), kind);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // A control the kit did not subclass reads as kNone, so its custom draw goes on to the
      // original procedure.
      if (header && header->code == NM_CUSTOMDRAW && KindOf(header->hwndFrom) == kListView) {
        return ListCustomDraw(lParam);
      }
      break;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SETTEXT:
    case WM_NCLBUTTONDOWN:  // returns when the system's button tracking is over
    case WM_NCLBUTTONUP:
    case WM_SYSCOMMAND: {
      // The system draws its caption during this call, so the kit's must be painted afterwards.
      // The call may also destroy the window, as closing it through WM_SYSCOMMAND can, hence the
      // IsWindow test.
      const LRESULT result = CallOriginal(hwnd, message, wParam, lParam);
      if (::IsWindow(hwnd) && ::IsWindowVisible(hwnd)) PaintCaption(hwnd);
      return result;
    }
    case WM_NCDESTROY:
      return Unsubclass(hwnd, message, wParam, lParam);
    default:
      break;
  }
  return CallOriginal(hwnd, message, wParam, lParam);
}

void SetHot(HWND hwnd, bool hot) {
  // Mouse moves arrive in a stream; only a change of state goes further, so a button is not
  // repainted and tracked again for each one.
  if ((::GetPropW(hwnd, kHotProp) != nullptr) == hot) return;
  if (hot) {
    ::SetPropW(hwnd, kHotProp, reinterpret_cast<HANDLE>(1));
    // A TME_LEAVE request ends with the WM_MOUSELEAVE it produces, so each new entry of the mouse
    // asks again.
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
    ::TrackMouseEvent(&track);
  } else {
    ::RemovePropW(hwnd, kHotProp);
  }
  ::InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      const PaintScope paint(hwnd);
      PaintButton(hwnd, paint.dc());
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintButton(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // PaintButton fills the whole client area; erasing first would only flicker.
      return 1;
    case WM_MOUSEMOVE:
      SetHot(hwnd, true);
      break;
    case WM_MOUSELEAVE:
      SetHot(hwnd, false);
      break;
    case WM_NCDESTROY:
      return Unsubclass(hwnd, message, wParam, lParam);
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_SETCHECK:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE: {
      // The control draws its own look straight away for these; the skin's look
      // follows at once.
      const LRESULT result = CallOriginal(hwnd, message, wParam, lParam);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      ::UpdateWindow(hwnd);
      return result;
    }
    default:
      break;
  }
  return CallOriginal(hwnd, message, wParam, lParam);
}

// Row colours are not answered here: the control sends NM_CUSTOMDRAW to its parent, so selected
// and alternate rows get the skin's colours only when FrameProc serves that parent.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The control's own data exists only once its creation has run.
      const LRESULT result = CallOriginal(hwnd, message, wParam, lParam);
      // A result of -1 means creation failed and the window is about to go.
      if (result != -1) ApplyListViewColours(hwnd);
      return result;
    }
    case WM_NCDESTROY:
      return Unsubclass(hwnd, message, wParam, lParam);
    default:
      return CallOriginal(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      const PaintScope paint(hwnd);
      PaintHeader(hwnd, paint.dc());
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintHeader(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      return Unsubclass(hwnd, message, wParam, lParam);
    default:
      return CallOriginal(hwnd, message, wParam, lParam);
  }
}

// The dialog test comes before the WS_CHILD test, so dialogs embedded as children count as dialogs
// too. WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the last test compares both: a popup
// with only a border gives kNone.
Kind Classify(const wchar_t* className, DWORD style, HWND parent) {
  if (parent == HWND_MESSAGE) return kNone;
  if (SameName(className, L"#32770")) return kDialog;
  if (style & WS_CHILD) {
    if (SameName(className, WC_BUTTONW) || SameName(className, L"Button")) {
      // The button type is a number in the low bits, not a set of flags. Types 0 and 1 are push
      // buttons; a check box (2) or a group box (7) keeps the system's look.
      const DWORD type = style & BS_TYPEMASK;
      return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? kButton : kNone;
    }
    if (SameName(className, WC_LISTVIEWW)) return kListView;
    if (SameName(className, WC_HEADERW)) return kHeader;
    return kNone;
  }
  // Top-level windows with a caption; the platform's own popups (menus, tips, input
  // method windows) have none.
  return (style & WS_CAPTION) == WS_CAPTION ? kFrame : kNone;
}

WNDPROC ProcFor(Kind kind) {
  switch (kind) {
    case kFrame:
    case kDialog:
      return FrameProc;
    case kButton:
      return ButtonProc;
    case kListView:
      return ListViewProc;
    case kHeader:
      return HeaderProc;
    default:
      return nullptr;
  }
}

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  // This code comes before the window's first messages, so the subclass procedure sees WM_CREATE.
  // SkinAttachRes sets g_skinned only after UseColours, so no window is skinned here before the
  // brushes are made.
  if (code == HCBT_CREATEWND && g_skinned) {
    const HWND hwnd = reinterpret_cast<HWND>(wParam);
    const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    wchar_t className[64];
    if (::GetClassNameW(hwnd, className, 64) > 0) {
      SkinWindow(hwnd, className, static_cast<DWORD>(create->style), create->hwndParent);
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK SkinChild(HWND hwnd, LPARAM) {
  wchar_t className[64];
  if (::GetClassNameW(hwnd, className, 64) > 0) {
    const Kind kind = SkinWindow(hwnd, className, static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE)),
                                 ::GetParent(hwnd));
    // SkinWindow returns the kind of an already skinned window too, so a second attach gives
    // existing list views the new colours.
    if (kind == kListView) ApplyListViewColours(hwnd);
  }
  return TRUE;
}

// The top-level window goes through SkinChild like its descendants, and Classify tells them apart.
// RDW_FRAME brings the WM_NCPAINT on which FrameProc paints the caption.
BOOL CALLBACK SkinTopLevel(HWND hwnd, LPARAM) {
  SkinChild(hwnd, 0);
  ::EnumChildWindows(hwnd, SkinChild, 0);
  ::RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

Kind SkinWindow(HWND hwnd, const wchar_t* className, DWORD style, HWND parent) {
  // Subclassing twice would store the kit's procedure as its own original, and CallOriginal would
  // then call itself without end.
  if (::GetPropW(hwnd, kProcProp)) return KindOf(hwnd);  // skinned already
  const Kind kind = Classify(className, style, parent);
  const WNDPROC proc = ProcFor(kind);
  if (!proc) return kNone;
  ::SetPropW(hwnd, kKindProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(kind)));
  // The kind is stored before the swap because FrameProc reads it on every message; the original
  // is known only from this call's result.
  const LONG_PTR original = ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  ::SetPropW(hwnd, kProcProp, reinterpret_cast<HANDLE>(original));
  return kind;
}

void SkinThreadWindows() { ::EnumThreadWindows(::GetCurrentThreadId(), SkinTopLevel, 0); }

// The control keeps these colours itself, so they must be sent again whenever the skin changes.
void ApplyListViewColours(HWND listView) {
  ::SendMessageW(listView, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(Colour(skin::kListBack)));
  ::SendMessageW(listView, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(Colour(skin::kListBack)));
  ::SendMessageW(listView, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(Colour(skin::kListText)));
}

bool HookThisThread() {
  const DWORD thread = ::GetCurrentThreadId();
  for (const ThreadHook& h : g_hooks) {
    if (h.hook && h.thread == thread) return true;
  }
  // Reached only after the whole table was searched, so a thread never takes a second entry. With
  // all 16 in use the result is false, and SkinAttachRes answers kNoHook.
  for (ThreadHook& h : g_hooks) {
    if (h.hook) continue;
    // The kit is no module of the system's, so the hook is the thread's own, with no module.
    h.hook = ::SetWindowsHookExW(WH_CBT, CreationHook, nullptr, thread);
    // If the hook failed, its null handle leaves the entry free despite the thread written here.
    h.thread = thread;
    return h.hook != nullptr;
  }
  return false;
}

}  // namespace kit
