// The real window, skinned by the carried kit as the program skins it, after each size
// change a user makes with the real pointer: maximized and restored by the caption's
// button and by a double click on the caption, made larger and smaller by dragging its
// corner, and started maximized. Each capture is of the window's own pixels, what the
// screen shows, not a fresh paint as PrintWindow would make: a control that was never
// painted at its new place shows there whatever was there before. Every control must
// show the skin's colours; the skinned buttons their face, border and caption. The
// captures are left as PNG files in build/tests/ui/paint/ (named by DPI and step).
// Wine draws the caption and its buttons only inside a virtual desktop, so each case runs
// in one of its own (harness/DesktopCase.h), where no other test's window stands. The
// suite runs these at 96 DPI; tests/ui/dpi-scales.sh at 120, 144 and 192 DPI too.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/DesktopCase.h"
#include "harness/NamedLock.h"
#include "harness/PngImage.h"
#include "harness/TestSupport.h"
#include "memmodule/CarriedKit.h"
#include "memmodule/SkinAttach.h"
#include "skinkit/SkinFormat.h"
#include "ui/ScaleExpectations.h"
#include "ui/UiFixture.h"
#include "ui/WindowPlace.h"

namespace {

using uitest::Scaled;

skin::Colours CarriedColours() {
  skin::Colours colours{};
  const auto data = CarriedSkinData();
  EXPECT_EQ(skin::ParseSkin(data.data(), static_cast<std::uint32_t>(data.size()), colours), skin::kOk);
  return colours;
}

// The one kit of this process, as the program holds one: it stays mapped for the
// process's life, since every window of the thread runs its code from then on.
MemoryModule& Kit() {
  static MemoryModule kit;
  return kit;
}

void DeleteMemoryDc(HDC dc) { ::DeleteDC(dc); }
using UniqueMemoryDc = UniqueHandle<HDC, DeleteMemoryDc>;

// The window, frame included, as the screen shows it: its own pixels copied out.
class WindowShot {
 public:
  explicit WindowShot(HWND window) {
    ::GetWindowRect(window, &rect_);
    width_ = rect_.right - rect_.left;
    height_ = rect_.bottom - rect_.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The window's own device context, its children left in (no DCX_CLIPCHILDREN).
    const HDC source = ::GetDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE);
    const UniqueMemoryDc memory(::CreateCompatibleDC(source));
    void* bits = nullptr;
    const UniqueGdiObj bitmap(::CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap && bits) {
      const HGDIOBJ old = ::SelectObject(memory.get(), bitmap.get());
      ::BitBlt(memory.get(), 0, 0, width_, height_, source, 0, 0, SRCCOPY);
      ::GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      pixels_.assign(pixels, pixels + static_cast<std::size_t>(width_) * height_);
      ::SelectObject(memory.get(), old);
    }
    ::ReleaseDC(window, source);
  }

  // The pixel at (x, y) of a control's client area (or the window's own), or
  // CLR_INVALID outside the capture.
  [[nodiscard]] COLORREF At(HWND control, int x, int y) const {
    POINT p{x, y};
    ::ClientToScreen(control, &p);
    p.x -= rect_.left;
    p.y -= rect_.top;
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_ || pixels_.empty()) return CLR_INVALID;
    const std::uint32_t bgr = pixels_[static_cast<std::size_t>(p.y) * width_ + p.x];
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
  }

  [[nodiscard]] bool SavePng(const std::wstring& path) const {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels_.size() * 3);
    for (const std::uint32_t bgr : pixels_) {
      rgb.push_back(static_cast<std::uint8_t>(bgr >> 16));
      rgb.push_back(static_cast<std::uint8_t>(bgr >> 8));
      rgb.push_back(static_cast<std::uint8_t>(bgr));
    }
    const std::string png = testsupport::PngOfRgb(width_, height_, rgb);
    return !png.empty() && testsupport::WriteBytes(path, png);
  }

 private:
  RECT rect_{};
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

std::string Hex(COLORREF colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

testing::AssertionResult PixelIs(const WindowShot& shot, HWND control, int x, int y, COLORREF expected,
                                 const char* what) {
  const COLORREF seen = shot.At(control, x, y);
  if (seen == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " of control " << ::GetDlgCtrlID(control) << " at " << x << ","
                                     << y << " is " << Hex(seen) << ", the skin's is " << Hex(expected);
}

// Every control as the skin paints it, at the place the layout gave it.
void ExpectPainted(HWND main, const WindowShot& shot, const skin::Colours& skin, int dpi) {
  const COLORREF face = skin.value[skin::kButtonFace];
  for (const int id : {MainWindow::kIdFetchButton, MainWindow::kIdStartButton, MainWindow::kIdHelpButton}) {
    const HWND button = ::GetDlgItem(main, id);
    RECT r{};
    ::GetClientRect(button, &r);
    // The face inside the border, clear of the focus frame, at the four corners.
    for (const POINT p : {POINT{2, 2}, POINT{r.right - 3, 2}, POINT{2, r.bottom - 3}, POINT{r.right - 3, r.bottom - 3}}) {
      EXPECT_TRUE(PixelIs(shot, button, p.x, p.y, face, "the face"));
    }
    EXPECT_TRUE(PixelIs(shot, button, r.right / 2, 0, skin.value[skin::kButtonBorder], "the border"));
    EXPECT_TRUE(PixelIs(shot, button, 0, r.bottom / 2, skin.value[skin::kButtonBorder], "the border"));
    // The caption: the middle row is not the face all along.
    int captionPixels = 0;
    for (int x = 2; x < r.right - 2; ++x) {
      if (shot.At(button, x, r.bottom / 2) != face) ++captionPixels;
    }
    EXPECT_GT(captionPixels, 0) << "button " << id << " shows no caption";
  }
  for (const int id : {MainWindow::kIdEndpointEdit, MainWindow::kIdSitemapEdit}) {
    const HWND box = ::GetDlgItem(main, id);
    RECT r{};
    ::GetClientRect(box, &r);
    EXPECT_TRUE(PixelIs(shot, box, r.right - 3, r.bottom / 2, skin.value[skin::kEditBack], "the box"));
  }
  const HWND list = ::GetDlgItem(main, MainWindow::kIdUrlList);
  RECT client{};
  ::GetClientRect(list, &client);
  EXPECT_TRUE(PixelIs(shot, list, client.right - 3, client.bottom - 3, skin.value[skin::kListBack], "the list"));
  const HWND header = ListView_GetHeader(list);
  RECT bar{};
  ::GetClientRect(header, &bar);
  EXPECT_TRUE(PixelIs(shot, header, bar.right - Scaled(4, dpi), 1, skin.value[skin::kHeaderBack], "the header"));
  // The drop component and the window's own background, at both ends of the client area.
  const HWND drop = ::GetDlgItem(main, MainWindow::kIdDropArea);
  RECT area{};
  ::GetClientRect(drop, &area);
  const COLORREF back = skin.value[skin::kWindowBack];
  EXPECT_TRUE(PixelIs(shot, drop, area.right / 2, area.bottom / 2, back, "the drop component"));
  ::GetClientRect(main, &area);
  EXPECT_TRUE(PixelIs(shot, main, Scaled(4, dpi), Scaled(4, dpi), back, "the background"));
  EXPECT_TRUE(PixelIs(shot, main, area.right - Scaled(4, dpi), area.bottom - Scaled(4, dpi), back, "the background"));
}

// The pointer, as a user's hand moves it: input events the system routes to whichever
// window is under the pointer, as it routes the mouse's.
INPUT Mouse(DWORD flags, POINT at = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    input.mi.dx = ::MulDiv(at.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = ::MulDiv(at.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  }
  return input;
}
void Send(std::vector<INPUT> inputs) {
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
INPUT MoveTo(POINT at) { return Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at); }
INPUT Press() { return Mouse(MOUSEEVENTF_LEFTDOWN); }
INPUT Release() { return Mouse(MOUSEEVENTF_LEFTUP); }

// The middle of the part of the caption that answers hit (the title bar, its maximize
// button) along the caption's middle line, as the system finds it.
std::optional<POINT> PartOfCaption(HWND window, LRESULT hit) {
  RECT r{};
  ::GetWindowRect(window, &r);
  POINT clientTop{0, 0};
  ::ClientToScreen(window, &clientTop);
  const int y = (r.top + clientTop.y) / 2;
  int first = INT_MAX, last = INT_MIN;
  for (int x = r.left; x < r.right; ++x) {
    if (::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != hit) continue;
    first = std::min(first, x);
    last = std::max(last, x);
  }
  if (first > last) return std::nullopt;
  return POINT{(first + last) / 2, y};
}

// Handles this thread's messages until done() holds; false when it has not after 10 s.
bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    uitest::Pump();
    if (done()) return true;
    if (::GetTickCount() - start >= 10000) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Waits on another thread than the window's until done() holds; false when it has not
// after 10 s.
bool WaitFor(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start >= 10000) return false;
    ::Sleep(10);
  }
  return true;
}

SIZE OuterSize(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

class WindowPaint : public ::testing::Test {
 protected:
  // The window made as the program makes it: the kit mapped first, the kept place taken
  // and the skin attached in the created event, then shown as the program shows it.
  void Open(const std::string& keptPlace = {}) {
    pointer_.emplace();
    ASSERT_TRUE(pointer_->held());
    ASSERT_TRUE(ole_.ok());
    ASSERT_TRUE(StartUiDispatcher());
    if (!Kit().GetHandle()) LoadSkinKit(Kit());
    ASSERT_NE(Kit().GetHandle(), 0u);
    MainWindowHandlers handlers = uitest::UiHandlers();
    handlers.onCreated = [keptPlace](MainWindow& window) {
      if (!keptPlace.empty()) window.RestorePlace(keptPlace);
      window.RegisterDropTarget();
      AttachSkin(Kit());
    };
    window_ = std::make_unique<MainWindow>(std::move(handlers));
    ASSERT_TRUE(window_->Create());
    window_->Show(SW_SHOWNORMAL);
    uitest::Pump();
    ASSERT_NE(::GetPropW(Main(), L"QuenloSkin.Kind"), nullptr) << "the kit did not skin the window";
    ::GetCursorPos(&pointerWas_);
    // The pointer rests on the caption, away from every button, which it would make hot.
    const std::optional<POINT> caption = PartOfCaption(Main(), HTCAPTION);
    ASSERT_TRUE(caption);
    Send({MoveTo(*caption)});
  }
  void TearDown() override {
    if (pointer_ && pointer_->held()) ::SetCursorPos(pointerWas_.x, pointerWas_.y);
    window_.reset();
    uitest::Pump();
  }
  [[nodiscard]] HWND Main() const { return window_ ? window_->hwnd() : nullptr; }
  [[nodiscard]] int Dpi() const { return window_->dpi(); }

  // A click on the caption's middle button (maximize, or restore while maximized).
  testing::AssertionResult PressCaptionButton() {
    const bool zoomed = ::IsZoomed(Main()) != FALSE;
    const std::optional<POINT> button = PartOfCaption(Main(), HTMAXBUTTON);
    if (!button) return testing::AssertionFailure() << "the caption has no maximize button";
    Send({MoveTo(*button), Press(), Release()});
    if (!PumpUntil([&] { return (::IsZoomed(Main()) != FALSE) != zoomed; })) {
      return testing::AssertionFailure() << "the click on the caption's button changed nothing";
    }
    return testing::AssertionSuccess();
  }
  testing::AssertionResult DoubleClickCaption() {
    const bool zoomed = ::IsZoomed(Main()) != FALSE;
    const std::optional<POINT> caption = PartOfCaption(Main(), HTCAPTION);
    if (!caption) return testing::AssertionFailure() << "the window has no caption";
    Send({MoveTo(*caption), Press(), Release(), Press(), Release()});
    if (!PumpUntil([&] { return (::IsZoomed(Main()) != FALSE) != zoomed; })) {
      return testing::AssertionFailure() << "the double click on the caption changed nothing";
    }
    return testing::AssertionSuccess();
  }
  // Drags the lower right corner by step pixels across and down, twice, as a quick hand
  // moves it: each step is more than the gap between the list and the buttons below it.
  // The hand moves once the window's thread is sizing it (the sizing takes the pointer's
  // place at its start as the place grabbed), and waits for the window to follow each
  // step, by as much as the pointer moved, before it makes the next.
  testing::AssertionResult DragCorner(int step) {
    RECT r{};
    ::GetWindowRect(Main(), &r);
    const POINT corner{r.right - 2, r.bottom - 2};
    if (::SendMessageW(Main(), WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)) != HTBOTTOMRIGHT) {
      return testing::AssertionFailure() << "the window has no corner to drag";
    }
    const SIZE from = OuterSize(Main());
    const DWORD uiThread = ::GetCurrentThreadId();
    bool followed = true;
    auto hand = [&] {
      Send({MoveTo(corner), Press()});
      POINT grabbed{};
      ::GetCursorPos(&grabbed);
      followed = WaitFor([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(uiThread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
      });
      for (int i = 1; i <= 2 && followed; ++i) {
        Send({MoveTo({corner.x + i * step, corner.y + i * step})});
        POINT at{};
        ::GetCursorPos(&at);
        const SIZE to{from.cx + at.x - grabbed.x, from.cy + at.y - grabbed.y};
        followed = WaitFor([&] {
          const SIZE now = OuterSize(Main());
          return now.cx == to.cx && now.cy == to.cy;
        });
      }
      Send({Release()});
    };
    const UniqueHandleW32 thread = uitest::StartThread(&hand);
    if (!thread || !uitest::PumpUntilDone(thread.get())) return testing::AssertionFailure() << "the drag did not end";
    uitest::Pump();
    if (!followed) return testing::AssertionFailure() << "the window did not follow the dragged corner";
    return testing::AssertionSuccess();
  }

  // Captures the window once every message is handled, checks it and keeps it as a PNG.
  void ExpectPaintedAfter(const std::string& step) {
    SCOPED_TRACE(step + " at " + std::to_string(Dpi()) + " DPI");
    uitest::Pump();
    const WindowShot shot(Main());
    ExpectPainted(Main(), shot, skin_, Dpi());
    const std::wstring folder = testsupport::BuildPath(L"tests\\ui\\paint");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring name = std::to_wstring(Dpi()) + L"dpi-";
    for (const char c : step) name += c == ' ' ? L'-' : static_cast<wchar_t>(c);
    EXPECT_TRUE(shot.SavePng(folder + L"\\" + name + L".png")) << "could not save the capture";
  }

  skin::Colours skin_ = CarriedColours();
  ScopedCoInit ole_{true};
  // The pointer is moved for real: no other test moves it meanwhile (taken in the case's
  // run inside the desktop only).
  std::optional<testsupport::PointerLock> pointer_;
  POINT pointerWas_{};
  std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowPaint, EveryControlIsPaintedAfterEachSizeChange) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"WindowPaint.EveryControlIsPaintedAfterEachSizeChange");
    return;
  }
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectPaintedAfter("shown");
  const SIZE normal = OuterSize(Main());
  const int drag = Scaled(40, Dpi());
  struct Change {
    std::string step;
    std::function<testing::AssertionResult()> make;
    bool zoomed;
  } const changes[] = {
      {"maximized by the caption button", [&] { return PressCaptionButton(); }, true},
      {"restored by the caption button", [&] { return PressCaptionButton(); }, false},
      {"maximized by a double click", [&] { return DoubleClickCaption(); }, true},
      {"restored by a double click", [&] { return DoubleClickCaption(); }, false},
      // From the desktop's top left corner, where the corner has room to grow at every scale.
      {"dragged larger",
       [&] {
         ::SetWindowPos(Main(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         return DragCorner(drag);
       },
       false},
      {"dragged smaller", [&] { return DragCorner(-drag); }, false},
  };
  for (const Change& change : changes) {
    ASSERT_TRUE(change.make()) << change.step;
    ASSERT_EQ(::IsZoomed(Main()) != FALSE, change.zoomed) << change.step;
    ExpectPaintedAfter(change.step);
  }
  // Back at the size it started with.
  EXPECT_EQ(OuterSize(Main()).cx, normal.cx);
  EXPECT_EQ(OuterSize(Main()).cy, normal.cy);
}

TEST_F(WindowPaint, AWindowStartedMaximizedIsPaintedAndRestoresPainted) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"WindowPaint.AWindowStartedMaximizedIsPaintedAndRestoresPainted");
    return;
  }
  const SIZE design = uitest::DesignOuter(uitest::DisplayDpi());
  ASSERT_NO_FATAL_FAILURE(Open(FormatWindowPlace({40, 30, design.cx, design.cy, true})));
  ASSERT_TRUE(::IsZoomed(Main()));
  ExpectPaintedAfter("started maximized");
  ASSERT_TRUE(PressCaptionButton());
  ASSERT_FALSE(::IsZoomed(Main()));
  ExpectPaintedAfter("restored after a maximized start");
  RECT now{};
  ::GetWindowRect(Main(), &now);
  EXPECT_EQ(uitest::RectText(now), uitest::RectText(RECT{40, 30, 40 + design.cx, 30 + design.cy}));
}

}  // namespace
