// What the kit draws itself: flat push buttons, the list header, the list rows'
// colours and the colours of edit boxes and labels.
#include "SkinKit.h"

#include <commctrl.h>

#include "GdiOwners.h"

namespace kit {

namespace {

// Halfway between two colours, for disabled text.
COLORREF Mix(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

void DrawLabel(HWND hwnd, HDC dc, const wchar_t* text, int length, RECT box, UINT format, COLORREF colour) {
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
  const HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  ::DrawTextW(dc, text, length, &box, format);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  if (oldFont) ::SelectObject(dc, oldFont);
}

// The icon the caption shows: the one set on the window, else its class's small or big one.
HICON SmallIcon(HWND window) {
  auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL2, 0));
  if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICONSM));
  if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICON));
  return icon;
}

}  // namespace

void PaintButton(HWND button, HDC dc) {
  RECT box;
  ::GetClientRect(button, &box);
  const LRESULT state = ::SendMessageW(button, BM_GETSTATE, 0, 0);
  const bool pressed = (state & BST_PUSHED) != 0;
  const bool hot = ::GetPropW(button, L"QuenloSkin.Hot") != nullptr;
  const bool enabled = ::IsWindowEnabled(button) != FALSE;
  const skin::Slot face = pressed ? skin::kButtonPressed : (hot && enabled) ? skin::kButtonHot : skin::kButtonFace;
  ::FillRect(dc, &box, Brush(face));
  ::FrameRect(dc, &box, Brush(skin::kButtonBorder));

  wchar_t text[256];
  const int length = ::GetWindowTextW(button, text, 256);
  const int dpi = DpiOf(button);
  RECT label = box;
  if (pressed) ::OffsetRect(&label, Scaled(1, dpi), Scaled(1, dpi));
  const COLORREF colour = enabled ? Colour(skin::kButtonText) : Mix(Colour(skin::kButtonText), Colour(face));
  const bool hidePrefix = (::SendMessageW(button, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
  DrawLabel(button, dc, text, length, label,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | (hidePrefix ? DT_HIDEPREFIX : 0), colour);
  if (::GetFocus() == button && !(::SendMessageW(button, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
    RECT focus = box;
    ::InflateRect(&focus, -Scaled(3, dpi), -Scaled(3, dpi));
    ::DrawFocusRect(dc, &focus);
  }
}

void PaintHeader(HWND header, HDC dc) {
  RECT client;
  ::GetClientRect(header, &client);
  ::FillRect(dc, &client, Brush(skin::kHeaderBack));
  const int count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  const int dpi = DpiOf(header);
  for (int i = 0; i < count; ++i) {
    RECT item;
    if (!::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
    wchar_t text[128];
    text[0] = 0;
    HDITEMW info = {};
    info.mask = HDI_TEXT | HDI_FORMAT;
    info.pszText = text;
    info.cchTextMax = 128;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    RECT divider = {item.right - Scaled(1, dpi), item.top + Scaled(3, dpi), item.right, item.bottom - Scaled(3, dpi)};
    ::FillRect(dc, &divider, Brush(skin::kButtonBorder));
    RECT label = item;
    ::InflateRect(&label, -Scaled(6, dpi), 0);
    const UINT align = (info.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                       : (info.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                                                                    : DT_LEFT;
    DrawLabel(header, dc, text, -1, label, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
              Colour(skin::kHeaderText));
  }
  RECT line = {client.left, client.bottom - Scaled(1, dpi), client.right, client.bottom};
  ::FillRect(dc, &line, Brush(skin::kButtonBorder));
}

namespace {

// A window-shaped caption glyph (maximize, or one of restore's two boxes): its outline
// in ink, a thicker top edge, and the inside in the bar's colour.
void WindowGlyph(HDC dc, RECT box, int line, int top, HBRUSH ink, HBRUSH bar) {
  ::FillRect(dc, &box, ink);
  RECT inside = {box.left + line, box.top + top, box.right - line, box.bottom - line};
  if (inside.right > inside.left && inside.bottom > inside.top) ::FillRect(dc, &inside, bar);
}

}  // namespace

void PaintCaption(HWND window) {
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  if ((style & WS_CAPTION) != WS_CAPTION || (style & WS_MINIMIZE)) return;
  const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (exStyle & WS_EX_TOOLWINDOW) return;  // small captions stay the system's
  const int dpi = DpiOf(window);
  auto s = [dpi](int value) { return Scaled(value, dpi); };

  // The frame and the bar are found from where the client area lies in the window, so
  // they match the system's own at every DPI, frame kind and state (maximized too).
  RECT outer;
  ::GetWindowRect(window, &outer);
  RECT client;
  ::GetClientRect(window, &client);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::OffsetRect(&client, -outer.left, -outer.top);
  const RECT whole = {0, 0, outer.right - outer.left, outer.bottom - outer.top};
  const int frameY = whole.bottom - client.bottom;  // as thick as the bottom edge
  // The bar ends one line above the client area, as the system's does.
  RECT bar = {client.left, frameY, client.right, client.top - 1};
  const int height = bar.bottom - bar.top;
  if (bar.right <= bar.left || height <= 0) return;

  const WindowDc windowDc(window);
  const HDC dc = windowDc.get();
  if (!dc) return;
  const bool active = ::GetActiveWindow() == window || ::GetForegroundWindow() == window;
  const HBRUSH barBrush = Brush(active ? skin::kButtonFace : skin::kButtonBorder);
  // The frame: everything around the client area but the bar.
  const int saved = ::SaveDC(dc);
  ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  ::ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
  ::FillRect(dc, &whole, Brush(skin::kButtonBorder));
  ::RestoreDC(dc, saved);
  ::FillRect(dc, &bar, barBrush);

  // The glyphs sit in the system's button boxes, so the system's hit-testing matches them.
  const int box = MetricFor(SM_CXSIZE, dpi);
  int right = bar.right;
  const COLORREF ink = Colour(skin::kButtonText);
  const HBRUSH inkBrush = Brush(skin::kButtonText);
  const int midY = (bar.top + bar.bottom) / 2;
  const int arm = s(4);
  const int line = s(1);
  auto glyphBox = [&] {
    RECT r = {right - box, bar.top, right, bar.bottom};
    right -= box;
    return r;
  };
  if (style & WS_SYSMENU) {
    const RECT r = glyphBox();
    const int cx = (r.left + r.right) / 2;
    const int stroke = s(2);
    for (int d = -arm; d <= arm; ++d) {
      RECT down = {cx + d, midY + d, cx + d + stroke, midY + d + 1};
      RECT up = {cx + d, midY - d, cx + d + stroke, midY - d + 1};
      ::FillRect(dc, &down, inkBrush);
      ::FillRect(dc, &up, inkBrush);
    }
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
      const RECT m = glyphBox();
      const int mx = (m.left + m.right) / 2;
      if (style & WS_MAXIMIZEBOX) {
        const RECT frame = {mx - arm, midY - arm, mx + arm + 1, midY + arm + 1};
        if (style & WS_MAXIMIZE) {
          // Restore: a window behind another, each smaller than the maximize glyph.
          const int shift = s(2);
          WindowGlyph(dc, {frame.left + shift, frame.top, frame.right, frame.bottom - shift}, line, line, inkBrush,
                      barBrush);
          WindowGlyph(dc, {frame.left, frame.top + shift, frame.right - shift, frame.bottom}, line, s(2), inkBrush,
                      barBrush);
        } else {
          WindowGlyph(dc, frame, line, s(2), inkBrush, barBrush);
        }
      }
      const RECT n = glyphBox();
      const int nx = (n.left + n.right) / 2;
      RECT underline = {nx - arm, midY + s(3), nx + arm + 1, midY + s(5)};
      if (style & WS_MINIMIZEBOX) ::FillRect(dc, &underline, inkBrush);
    }
  }

  // The window's small icon at the left end, where the system keeps it (over the system
  // menu's button); a window without one, or a dialog's modal frame, shows none.
  int textLeft = bar.left + s(6);
  if ((style & WS_SYSMENU) && !(exStyle & WS_EX_DLGMODALFRAME)) {
    const HICON icon = SmallIcon(window);
    const int iconWidth = MetricFor(SM_CXSMICON, dpi);
    const int iconHeight = MetricFor(SM_CYSMICON, dpi);
    if (icon && iconHeight <= height) {
      const int x = bar.left + s(3);
      ::DrawIconEx(dc, x, bar.top + (height - iconHeight) / 2, icon, iconWidth, iconHeight, 0, nullptr, DI_NORMAL);
      textLeft = x + iconWidth + s(5);
    }
  }

  wchar_t title[256];
  const int length = ::GetWindowTextW(window, title, 256);
  LOGFONTW captionFont;
  const OwnedGdi<HFONT> font(CaptionFontFor(dpi, captionFont) ? ::CreateFontIndirectW(&captionFont) : nullptr);
  const HGDIOBJ oldFont = font ? ::SelectObject(dc, font.get()) : nullptr;
  RECT text = {textLeft, bar.top, right - s(4), bar.bottom};
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, ink);
  ::DrawTextW(dc, title, length, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  if (oldFont) ::SelectObject(dc, oldFont);
}

LRESULT ControlColour(UINT message, HDC dc, HWND control, Kind parentKind) {
  skin::Slot back = parentKind == kDialog ? skin::kDialogBack : skin::kWindowBack;
  skin::Slot text = parentKind == kDialog ? skin::kDialogText : skin::kWindowText;
  wchar_t className[32];
  const bool isEdit = ::GetClassNameW(control, className, 32) > 0 && ::lstrcmpiW(className, L"Edit") == 0;
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX || isEdit) {
    back = skin::kEditBack;
    text = skin::kEditText;
  }
  ::SetTextColor(dc, Colour(text));
  ::SetBkColor(dc, Colour(back));
  return reinterpret_cast<LRESULT>(Brush(back));
}

LRESULT ListCustomDraw(LPARAM lParam) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const int row = static_cast<int>(draw->nmcd.dwItemSpec);
      const bool selected =
          (::SendMessageW(draw->nmcd.hdr.hwndFrom, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
           LVIS_SELECTED) != 0;
      if (selected) {
        // The control would paint the system's highlight over the skin's.
        draw->nmcd.uItemState &= ~(CDIS_SELECTED | CDIS_FOCUS);
        draw->clrText = Colour(skin::kSelectionText);
        draw->clrTextBk = Colour(skin::kSelectionBack);
      } else {
        draw->clrText = Colour(skin::kListText);
        draw->clrTextBk = Colour((row & 1) ? skin::kListAltRow : skin::kListBack);
      }
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace kit
