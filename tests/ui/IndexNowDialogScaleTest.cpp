// The IndexNow settings dialog at the display's scale: its client area and every control
// at the design rect times the scale, every caption fitting its control; and skinned by
// the carried kit as the program skins it, read from its own pixels (the buttons' faces
// and borders, the boxes and the background in the skin's colours). The capture is left
// in build/tests/ui/paint/ (96dpi-indexnow-dialog.png and so on). The suite runs these at
// 96 DPI; tests/ui/dpi-scales.sh runs them again at 120, 144 and 192 DPI.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/DesktopCase.h"
#include "harness/TestSupport.h"
#include "memmodule/SkinAttach.h"
#include "ui/IndexNowDialogFixture.h"
#include "ui/ScaleExpectations.h"
#include "ui/WindowShot.h"

namespace {

using uitest::ClientRectInParent;
using uitest::Near;
using uitest::PixelIs;
using uitest::RectText;
using uitest::Scaled;

// The design, as the dialog's table draws it at 96 DPI.
struct Expected {
  int id;
  RECT design;
};
constexpr Expected kExpected[] = {
    {IndexNowDialog::kIdKeyLabel, {12, 15, 100, 35}},      {IndexNowDialog::kIdKeyEdit, {100, 12, 316, 34}},
    {IndexNowDialog::kIdGenerate, {324, 11, 408, 35}},     {IndexNowDialog::kIdLocationLabel, {12, 45, 100, 65}},
    {IndexNowDialog::kIdLocationEdit, {100, 42, 408, 64}}, {IndexNowDialog::kIdUrlLabel, {12, 75, 100, 95}},
    {IndexNowDialog::kIdUrlEdit, {100, 72, 408, 94}},      {IndexNowDialog::kIdSaveFile, {100, 104, 212, 128}},
    {IndexNowDialog::kIdVerify, {220, 104, 300, 128}},     {IndexNowDialog::kIdStatus, {12, 136, 408, 176}},
    {IDOK, {244, 184, 320, 208}},                          {IDCANCEL, {332, 184, 408, 208}},
};

RECT ScaledRect(const RECT& r, int dpi) {
  return {Scaled(r.left, dpi), Scaled(r.top, dpi), Scaled(r.right, dpi), Scaled(r.bottom, dpi)};
}

// How wide the control's own font draws the text, without the blank after its last glyph.
int DrawnWidth(HWND control, const std::wstring& text) {
  const HDC dc = ::GetDC(control);
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  const HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ABC last{};
  if (!text.empty() && ::GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC > 0) extent.cx -= last.abcC;
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return extent.cx;
}

class IndexNowDialogScale : public uitest::IndexNowDialogTest {};

TEST_F(IndexNowDialogScale, EveryControlIsTheDesignTimesTheScaleAndItsTextFits) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog({"a1B2-c3D4e5F6g7H", "", ""}));
  const int dpi = dialog_->dpi();
  EXPECT_EQ(dpi, uitest::DisplayDpi());
  wchar_t expected[16] = {};
  if (::GetEnvironmentVariableW(L"QUENLO_EXPECT_DPI", expected, 16) > 0) {
    ASSERT_EQ(dpi, _wtoi(expected)) << "the prefix's LogPixels did not take";
  }
  RECT client{};
  ::GetClientRect(Dialog(), &client);
  EXPECT_EQ(client.right, Scaled(420, dpi));
  EXPECT_EQ(client.bottom, Scaled(220, dpi));
  for (const Expected& e : kExpected) {
    const RECT shown = ClientRectInParent(Item(e.id));
    const RECT wanted = ScaledRect(e.design, dpi);
    EXPECT_TRUE(Near(shown, wanted, dpi == 96 ? 0 : 1))
        << "control " << e.id << " at " << dpi << " DPI: " << RectText(shown) << ", expected " << RectText(wanted);
  }
  for (const int id : {static_cast<int>(IndexNowDialog::kIdKeyLabel), static_cast<int>(IndexNowDialog::kIdLocationLabel),
                       static_cast<int>(IndexNowDialog::kIdUrlLabel), static_cast<int>(IndexNowDialog::kIdGenerate),
                       static_cast<int>(IndexNowDialog::kIdSaveFile), static_cast<int>(IndexNowDialog::kIdVerify),
                       IDOK, IDCANCEL}) {
    RECT r{};
    ::GetClientRect(Item(id), &r);
    EXPECT_LE(DrawnWidth(Item(id), TextOf(id)), r.right) << "control " << id << " cuts its text";
  }
  // The dialog's font grows with the scale, as the main window's does.
  EXPECT_EQ(::SendMessageW(Dialog(), WM_GETFONT, 0, 0), ::SendMessageW(Main(), WM_GETFONT, 0, 0));
}

class IndexNowDialogPaint : public uitest::IndexNowDialogTest {
 protected:
  // The skin attached to the main window as the program attaches it; the dialog made
  // later on the same thread is skinned by the kit's hook.
  MainWindowHandlers Handlers() override {
    MainWindowHandlers handlers = uitest::UiHandlers();
    handlers.onCreated = [](MainWindow& window) {
      window.RegisterDropTarget();
      AttachSkin(uitest::Kit());
    };
    return handlers;
  }
  void SetUp() override {
    if (!testsupport::InCaseDesktop()) return;  // the case runs itself again inside one
    if (!uitest::Kit().GetHandle()) LoadSkinKit(uitest::Kit());
    ASSERT_NE(uitest::Kit().GetHandle(), 0u);
    uitest::IndexNowDialogTest::SetUp();
  }
  void TearDown() override {
    if (testsupport::InCaseDesktop()) uitest::IndexNowDialogTest::TearDown();
  }
};

TEST_F(IndexNowDialogPaint, TheSkinPaintsEveryControl) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"IndexNowDialogPaint.TheSkinPaintsEveryControl");
    return;
  }
  ASSERT_NO_FATAL_FAILURE(OpenDialog({"a1B2-c3D4e5F6g7H8i9J0k1L2m3N4o5P6", "", ""}, "https://www.example.com/news/1.html"));
  ASSERT_NE(::GetPropW(Dialog(), L"QuenloSkin.Kind"), nullptr) << "the kit did not skin the dialog";
  uitest::Pump();
  const int dpi = dialog_->dpi();
  const uitest::WindowShot shot(Dialog());
  const std::wstring folder = testsupport::BuildPath(L"tests\\ui\\paint");
  ::CreateDirectoryW(folder.c_str(), nullptr);
  EXPECT_TRUE(shot.SavePng(folder + L"\\" + std::to_wstring(dpi) + L"dpi-indexnow-dialog.png"));

  const skin::Colours skin = uitest::CarriedColours();
  for (const int id : {static_cast<int>(IndexNowDialog::kIdGenerate), static_cast<int>(IndexNowDialog::kIdSaveFile),
                       static_cast<int>(IndexNowDialog::kIdVerify), IDCANCEL}) {
    const HWND button = Item(id);
    RECT r{};
    ::GetClientRect(button, &r);
    const COLORREF face = uitest::ButtonFace(button, skin);
    EXPECT_TRUE(PixelIs(shot, button, 2, 2, face, "the face"));
    EXPECT_TRUE(PixelIs(shot, button, r.right - 3, r.bottom - 3, face, "the face"));
    EXPECT_TRUE(PixelIs(shot, button, r.right / 2, 0, skin.value[skin::kButtonBorder], "the border"));
  }
  for (const int id : {static_cast<int>(IndexNowDialog::kIdLocationEdit), static_cast<int>(IndexNowDialog::kIdUrlEdit)}) {
    RECT r{};
    ::GetClientRect(Item(id), &r);
    EXPECT_TRUE(PixelIs(shot, Item(id), r.right - 3, r.bottom / 2, skin.value[skin::kEditBack], "the box"));
  }
  RECT area{};
  ::GetClientRect(Dialog(), &area);
  const COLORREF back = skin.value[skin::kWindowBack];
  EXPECT_TRUE(PixelIs(shot, Dialog(), Scaled(4, dpi), Scaled(4, dpi), back, "the background"));
  EXPECT_TRUE(PixelIs(shot, Dialog(), area.right - Scaled(4, dpi), area.bottom - Scaled(4, dpi), back, "the background"));
}

}  // namespace
