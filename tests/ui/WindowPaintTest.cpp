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

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "harness/DesktopCase.h"
#include "harness/NamedLock.h"
#include "harness/TestSupport.h"
#include "memmodule/SkinAttach.h"
#include "skinkit/SkinFormat.h"
#include "ui/PointerHand.h"
#include "ui/ScaleExpectations.h"
#include "ui/UiFixture.h"
#include "ui/WindowPlace.h"
#include "ui/WindowShot.h"

namespace {

using uitest::CarriedColours;
using uitest::Kit;
using uitest::MoveTo;
using uitest::OuterSize;
using uitest::PartOfCaption;
using uitest::PixelIs;
using uitest::Scaled;
using uitest::Send;
using uitest::WindowShot;

// Every control as the skin paints it, at the place the layout gave it.
void ExpectPainted(HWND main, const WindowShot& shot, const skin::Colours& skin, int dpi) {
  for (const int id : {MainWindow::kIdFetchButton, MainWindow::kIdStartButton, MainWindow::kIdHelpButton}) {
    const HWND button = ::GetDlgItem(main, id);
    const COLORREF face = uitest::ButtonFace(button, skin);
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

  testing::AssertionResult PressCaptionButton() { return uitest::PressCaptionButton(Main()); }
  testing::AssertionResult DoubleClickCaption() { return uitest::DoubleClickCaption(Main()); }
  testing::AssertionResult DragCorner(int step) { return uitest::DragCorner(Main(), step); }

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
