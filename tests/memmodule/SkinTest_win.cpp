// The skin kit on real windows under the display: a button, an edit box, the list
// view with its header and rows, a dialog-style frame and a message box, captured
// with PrintWindow into a bitmap, with the carried kit attached and without it; the
// window's icon in the skinned caption; and damaged skins, which the kit refuses
// without changing anything.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "memmodule/CallByAddress.h"
#include "memmodule/CarriedKit.h"
#include "harness/DesktopCase.h"
#include "harness/NamedLock.h"
#include "harness/ProgramRun.h"
#include "memmodule/SkinAttach.h"
#include "skinkit/SkinFormat.h"

namespace {

void Pump() {
  MSG msg;
  for (int round = 0; round < 5; ++round) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
}

// The client area of hwnd as PrintWindow draws it.
class Capture {
 public:
  explicit Capture(HWND hwnd) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    width_ = client.right;
    height_ = client.bottom;
    const HDC screen = ::GetDC(nullptr);
    dc_ = ::CreateCompatibleDC(screen);
    bitmap_ = ::CreateCompatibleBitmap(screen, width_, height_);
    ::ReleaseDC(nullptr, screen);
    old_ = ::SelectObject(dc_, bitmap_);
    RECT all = {0, 0, width_, height_};
    ::FillRect(dc_, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::PrintWindow(hwnd, dc_, PW_CLIENTONLY);
  }
  ~Capture() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  [[nodiscard]] COLORREF At(int x, int y) const { return ::GetPixel(dc_, x, y); }
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A top-level window with the controls the program uses, made on this thread.
struct TestWindows {
  HWND frame = nullptr, button = nullptr, edit = nullptr, list = nullptr, label = nullptr;

  TestWindows() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"QuenloSkinTestFrame";
    ::RegisterClassExW(&wc);
    frame = ::CreateWindowExW(0, wc.lpszClassName, L"skin test", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40,
                              420, 320, nullptr, nullptr, wc.hInstance, nullptr);
    button = ::CreateWindowExW(0, L"BUTTON", L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 90, 28, frame,
                               nullptr, wc.hInstance, nullptr);
    edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 110, 10, 200, 24,
                             frame, nullptr, wc.hInstance, nullptr);
    label = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 320, 10, 60, 20, frame, nullptr,
                              wc.hInstance, nullptr);
    list = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 50,
                             380, 220, frame, nullptr, wc.hInstance, nullptr);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 300;
    column.pszText = const_cast<wchar_t*>(L"URL");
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int row = 0; row < 3; ++row) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = const_cast<wchar_t*>(L"");
      ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ::ShowWindow(frame, SW_SHOWNOACTIVATE);
    ::UpdateWindow(frame);
    Pump();
  }
  ~TestWindows() { ::DestroyWindow(frame); }
  TestWindows(const TestWindows&) = delete;
  TestWindows& operator=(const TestWindows&) = delete;

  [[nodiscard]] HWND header() const { return reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)); }
  [[nodiscard]] int RowTop(int row) const {
    RECT r{};
    r.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return (r.top + r.bottom) / 2;
  }
  void Select(int row) const {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
};

skin::Colours CarriedColours() {
  skin::Colours colours{};
  const auto data = CarriedSkinData();
  EXPECT_EQ(skin::ParseSkin(data.data(), static_cast<std::uint32_t>(data.size()), colours), skin::kOk);
  return colours;
}

COLORREF Inside(HWND hwnd) { return Capture(hwnd).At(4, 4); }

COLORREF RowColour(const TestWindows& w, int row) { return Capture(w.list).At(4, w.RowTop(row)); }

// A message box on this thread, captured by a helper thread while it is up.
COLORREF MessageBoxColour() {
  const std::wstring caption = L"skin box " + std::to_wstring(::GetCurrentProcessId());
  std::atomic<COLORREF> colour{CLR_INVALID};
  std::thread helper([&] {
    for (int i = 0; i < 1000; ++i) {
      const HWND box = ::FindWindowW(L"#32770", caption.c_str());
      if (box && ::IsWindowVisible(box)) {
        // Answered once the box's modal loop runs: it is made and shown by then.
        ::SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_BLOCK, 20000, nullptr);
        colour = Capture(box).At(4, 4);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      ::Sleep(10);
    }
  });
  ::MessageBoxW(nullptr, L"Quenlo", caption.c_str(), MB_OK | MB_TASKMODAL);
  helper.join();
  return colour;
}

// The one kit of this test's process, as the program holds one.
MemoryModule& Kit() {
  static MemoryModule kit;
  return kit;
}

std::uint32_t AttachWith(const std::vector<std::uint8_t>& skin) {
  const std::uint32_t attach = Kit().GetProc("SkinAttachRes");
  EXPECT_NE(attach, 0u);
  return CallByAddress(attach, skin.empty() ? 0 : AddressOf(skin.data()), static_cast<std::uint32_t>(skin.size()), 0,
                       0, 0, 0);
}

void ExpectSystemColours(const TestWindows& w, const skin::Colours& skin) {
  EXPECT_EQ(Inside(w.frame), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Inside(w.edit), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Inside(w.list), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(RowColour(w, 1), ::GetSysColor(COLOR_WINDOW));
  EXPECT_NE(Inside(w.frame), skin.value[skin::kWindowBack]);
  EXPECT_NE(Inside(w.button), skin.value[skin::kButtonFace]);
  EXPECT_NE(Inside(w.edit), skin.value[skin::kEditBack]);
  EXPECT_NE(Inside(w.header()), skin.value[skin::kHeaderBack]);
}

void ExpectSkinColours(const TestWindows& w, const skin::Colours& skin) {
  EXPECT_EQ(Inside(w.frame), skin.value[skin::kWindowBack]);
  EXPECT_EQ(Inside(w.label), skin.value[skin::kWindowBack]);
  EXPECT_EQ(Inside(w.button), skin.value[skin::kButtonFace]);
  EXPECT_EQ(Inside(w.edit), skin.value[skin::kEditBack]);
  EXPECT_EQ(Inside(w.header()), skin.value[skin::kHeaderBack]);
  const Capture list(w.list);
  EXPECT_EQ(list.At(4, list.height() - 3), skin.value[skin::kListBack]);
  EXPECT_EQ(RowColour(w, 0), skin.value[skin::kListBack]);
  EXPECT_EQ(RowColour(w, 1), skin.value[skin::kListAltRow]);
  w.Select(2);
  Pump();
  EXPECT_EQ(RowColour(w, 2), skin.value[skin::kSelectionBack]);
  // Hot while the mouse is over it, pressed while held. Captured before any message
  // is pumped, so that a leave notice cannot come first.
  // No other test moves the pointer meanwhile.
  const testsupport::PointerLock pointer;
  ASSERT_TRUE(pointer.held());
  RECT box;
  ::GetWindowRect(w.button, &box);
  ::SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  ::SendMessageW(w.button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(Inside(w.button), skin.value[skin::kButtonHot]);
  ::SendMessageW(w.button, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(Inside(w.button), skin.value[skin::kButtonPressed]);
  ::SendMessageW(w.button, BM_SETSTATE, FALSE, 0);
  // Away again: a window made later at this spot must not start out hot.
  ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  Pump();
}

TEST(Skin, WithoutTheKitWindowsDrawInTheSystemsColours) {
  const skin::Colours skin = CarriedColours();
  TestWindows w;
  ExpectSystemColours(w, skin);
  EXPECT_NE(MessageBoxColour(), skin.value[skin::kDialogBack]);
}

TEST(Skin, AttachedKitDrawsTheWindowsThatExistAndThoseMadeLater) {
  const skin::Colours skin = CarriedColours();
  TestWindows before;
  LoadSkinKit(Kit());
  ASSERT_NE(Kit().GetHandle(), 0u);
  AttachSkin(Kit());
  Pump();
  {
    SCOPED_TRACE("made before the attach");
    ExpectSkinColours(before, skin);
  }
  TestWindows after;
  {
    SCOPED_TRACE("made after the attach");
    ExpectSkinColours(after, skin);
  }
  EXPECT_EQ(MessageBoxColour(), skin.value[skin::kDialogBack]);
}

// An icon of one colour at a size, opaque everywhere.
HICON SolidIcon(int size, COLORREF colour) {
  const HDC screen = ::GetDC(nullptr);
  const HBITMAP image = ::CreateCompatibleBitmap(screen, size, size);
  const HDC dc = ::CreateCompatibleDC(screen);
  const HGDIOBJ old = ::SelectObject(dc, image);
  const HBRUSH brush = ::CreateSolidBrush(colour);
  RECT all = {0, 0, size, size};
  ::FillRect(dc, &all, brush);
  ::DeleteObject(brush);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  std::vector<BYTE> opaque(static_cast<std::size_t>(size) * size / 8 + 64, 0);
  const HBITMAP mask = ::CreateBitmap(size, size, 1, 1, opaque.data());
  ICONINFO info = {TRUE, 0, 0, mask, image};
  const HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  ::DeleteObject(image);
  return icon;
}

// A captioned frame with no title, with or without a class icon.
struct CaptionFrame {
  HWND hwnd = nullptr;
  HICON big = nullptr, small = nullptr;

  CaptionFrame(const wchar_t* className, COLORREF iconColour, int top) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    if (iconColour != CLR_INVALID) {
      big = SolidIcon(::GetSystemMetrics(SM_CXICON), iconColour);
      small = SolidIcon(::GetSystemMetrics(SM_CXSMICON), iconColour);
    }
    wc.hIcon = big;
    wc.hIconSm = small;
    ::RegisterClassExW(&wc);
    hwnd = ::CreateWindowExW(0, className, L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 40, top,
                             300, 120, nullptr, nullptr, wc.hInstance, nullptr);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    Pump();
  }
  ~CaptionFrame() {
    ::DestroyWindow(hwnd);
    ::UnregisterClassW(testsupport::ClassNameOf(hwnd).c_str(), ::GetModuleHandleW(nullptr));
    if (big) ::DestroyIcon(big);
    if (small) ::DestroyIcon(small);
  }
  CaptionFrame(const CaptionFrame&) = delete;
  CaptionFrame& operator=(const CaptionFrame&) = delete;

  // A pixel of the caption bar, x from the bar's left end, y from its middle.
  [[nodiscard]] COLORREF CaptionAt(int x, int y) const {
    const HDC dc = ::GetWindowDC(hwnd);
    const COLORREF colour = ::GetPixel(dc, ::GetSystemMetrics(SM_CXFIXEDFRAME) + x,
                                       ::GetSystemMetrics(SM_CYFIXEDFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2 + y);
    ::ReleaseDC(hwnd, dc);
    return colour;
  }
};

// The display's DPI and a design size at it, as the kit scales what it draws.
int DisplayDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}
int AtDpi(int design) { return ::MulDiv(design, DisplayDpi(), 96); }

TEST(Skin, CaptionShowsTheWindowsSmallIcon) {
  // Wine draws the caption only inside a virtual desktop (harness/DesktopCase.h).
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"Skin.CaptionShowsTheWindowsSmallIcon");
    return;
  }
  constexpr COLORREF kIconColour = RGB(200, 30, 160);
  LoadSkinKit(Kit());
  AttachSkin(Kit());
  const CaptionFrame withIcon(L"QuenloSkinIconFrame", kIconColour, 40);
  const CaptionFrame without(L"QuenloSkinPlainFrame", CLR_INVALID, 200);
  ::RedrawWindow(withIcon.hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  ::RedrawWindow(without.hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  // The small icon at the display's scale, a scaled 3 pixels into the bar.
  const int small = ::GetSystemMetrics(SM_CXSMICON);
  const int left = AtDpi(3);
  // The icon's middle and its corners, in the bar's first button-wide box.
  // (Inset a pixel more down the bar: its middle and the icon's may differ by a rounding.)
  for (const POINT p : {POINT{left + small / 2, 0}, POINT{left + 1, -small / 2 + 2},
                        POINT{left + small - 1, small / 2 - 2}}) {
    EXPECT_EQ(withIcon.CaptionAt(p.x, p.y), kIconColour) << p.x << "," << p.y;
  }
  // Beyond it, and where a window without an icon has one: the bar.
  const COLORREF bar = without.CaptionAt(left + small / 2, 0);
  EXPECT_TRUE(bar == CarriedColours().value[skin::kButtonFace] || bar == CarriedColours().value[skin::kButtonBorder])
      << std::hex << bar;
  EXPECT_EQ(withIcon.CaptionAt(left + small + 2, 0), withIcon.CaptionAt(left + small + 40, 0));
}

// A window that can be sized and maximized, as the program's main window: the skin draws
// its frame in the border colour, its caption buttons' glyphs at the display's scale and
// a restore glyph once it is maximized; its edges still size it.
TEST(Skin, SizingFrameAndCaptionButtonsAtTheDisplaysScale) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"Skin.SizingFrameAndCaptionButtonsAtTheDisplaysScale");
    return;
  }
  LoadSkinKit(Kit());
  AttachSkin(Kit());
  const skin::Colours colours = CarriedColours();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"QuenloSkinSizingFrame";
  ::RegisterClassExW(&wc);
  const HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 30, 30, AtDpi(320), AtDpi(200),
                                      nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ::ShowWindow(hwnd, SW_SHOW);
  ::UpdateWindow(hwnd);
  Pump();

  // Where the bar and the caption buttons are, found as the system lays them out.
  struct Caption {
    RECT window, client;
    int midY, closeX, maximizeX;
  };
  auto caption = [&] {
    Caption c{};
    ::GetWindowRect(hwnd, &c.window);
    ::GetClientRect(hwnd, &c.client);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&c.client), 2);
    ::OffsetRect(&c.client, -c.window.left, -c.window.top);
    const int barTop = (c.window.bottom - c.window.top) - c.client.bottom;
    c.midY = (barTop + c.client.top - 1) / 2;
    const int box = ::GetSystemMetrics(SM_CXSIZE);
    c.closeX = c.client.right - box + box / 2;
    c.maximizeX = c.client.right - 2 * box + box / 2;
    return c;
  };
  auto pixel = [&](int x, int y) {
    const HDC dc = ::GetWindowDC(hwnd);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(hwnd, dc);
    return colour;
  };
  const COLORREF ink = colours.value[skin::kButtonText];
  const COLORREF border = colours.value[skin::kButtonBorder];
  const int arm = AtDpi(4);
  {
    SCOPED_TRACE("normal");
    const Caption c = caption();
    const int height = c.window.bottom - c.window.top;
    // The frame on every side, and the line between the bar and the client area.
    EXPECT_EQ(pixel(0, height / 2), border);
    EXPECT_EQ(pixel(c.client.left - 1, height / 2), border);
    EXPECT_EQ(pixel(c.client.right, height / 2), border);
    EXPECT_EQ(pixel(c.client.left + 20, height - 1), border);
    EXPECT_EQ(pixel(c.client.left + 20, c.client.top - 1), border);
    // The close glyph's arms reach a scaled 4 pixels from its middle, and no further.
    EXPECT_EQ(pixel(c.closeX + arm, c.midY + arm), ink);
    EXPECT_EQ(pixel(c.closeX - arm, c.midY - arm), ink);
    EXPECT_NE(pixel(c.closeX + arm + AtDpi(2) + 1, c.midY + arm), ink);
    // The maximize glyph: a box whose every corner is drawn and whose inside is the bar.
    EXPECT_EQ(pixel(c.maximizeX - arm, c.midY - arm), ink);
    EXPECT_EQ(pixel(c.maximizeX + arm, c.midY + arm), ink);
    EXPECT_NE(pixel(c.maximizeX, c.midY + 1), ink);
    // The painted frame is still the system's sizing edge.
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, (r.top + r.bottom) / 2)), HTLEFT);
    EXPECT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.bottom - 2)), HTBOTTOMRIGHT);
  }
  ::ShowWindow(hwnd, SW_MAXIMIZE);
  Pump();
  ASSERT_TRUE(::IsZoomed(hwnd));
  {
    SCOPED_TRACE("maximized");
    const Caption c = caption();
    // Restore: two smaller boxes, so the big box's lower right corner stays empty while
    // each box's own corner is drawn.
    EXPECT_NE(pixel(c.maximizeX + arm, c.midY + arm), ink);
    EXPECT_EQ(pixel(c.maximizeX - arm, c.midY + arm), ink);
    EXPECT_EQ(pixel(c.maximizeX + arm, c.midY - arm), ink);
    EXPECT_EQ(pixel(c.closeX + arm, c.midY + arm), ink);
  }
  ::DestroyWindow(hwnd);
  ::UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST(Skin, DamagedSkinIsRefusedAndChangesNothing) {
  const skin::Colours colours = CarriedColours();
  const auto carried = CarriedSkinData();
  const std::vector<std::uint8_t> good(carried.begin(), carried.end());
  auto withChecksum = [](std::vector<std::uint8_t> b) {
    const std::uint32_t crc = skin::Crc32(b.data(), static_cast<std::uint32_t>(b.size() - 4));
    for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t status;
  };
  std::vector<Case> cases = {
      {"no bytes", {}, skin::kNoData},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), skin::kBadLayout},
      {"one byte more", good, skin::kBadLayout},
      {"a colour flipped", good, skin::kBadChecksum},
      {"signature", good, skin::kBadSignature},
      {"version 2", good, skin::kBadVersion},
      {"colour out of range", good, skin::kBadColour},
  };
  cases[2].bytes.push_back(0);
  cases[3].bytes[8] ^= 0x40;
  cases[4].bytes[0] = 'X';
  cases[5].bytes[4] = 2;
  cases[5].bytes = withChecksum(cases[5].bytes);
  cases[6].bytes[11] = 1;
  cases[6].bytes = withChecksum(cases[6].bytes);

  TestWindows before;
  LoadSkinKit(Kit());
  for (const Case& c : cases) EXPECT_EQ(AttachWith(c.bytes), c.status) << c.what;
  Pump();
  TestWindows after;
  {
    SCOPED_TRACE("made before");
    ExpectSystemColours(before, colours);
  }
  {
    SCOPED_TRACE("made after");
    ExpectSystemColours(after, colours);
  }
  EXPECT_NE(MessageBoxColour(), colours.value[skin::kDialogBack]);
  // The same kit takes the good skin.
  EXPECT_EQ(AttachWith(good), skin::kOk);
  Pump();
  EXPECT_EQ(Inside(after.edit), colours.value[skin::kEditBack]);
}

}  // namespace
