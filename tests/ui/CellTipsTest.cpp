// The list's cell tips on the real window: the mouse resting on a cut cell shows its
// whole text (IndexNow's column's too), on a validator's error list its messages one per
// line, on a cell that fits nothing; leaving the cell hides the tip.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "ui/ScaleExpectations.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using testsupport::Gbk;

class CellTips : public uitest::MainWindowTest {
 protected:
  [[nodiscard]] HWND List() const { return Control(MainWindow::kIdUrlList); }

  // The mouse moves onto the cell and rests there (the list is told as the system tells
  // it); then the tip the window shows, or nothing.
  std::wstring RestOn(int row, int column) {
    RECT r{};
    ListView_GetSubItemRect(List(), row, column, LVIR_LABEL, &r);
    const LPARAM at = MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2);
    ::SendMessageW(List(), WM_MOUSEMOVE, 0, at);
    ::SendMessageW(List(), WM_MOUSEHOVER, 0, at);
    return ShownTip();
  }

  // The visible tip window of this process, or null.
  static HWND ShownTipWindow() {
    for (HWND w : testsupport::TopLevelWindowsOf(::GetCurrentProcessId())) {
      if (testsupport::ClassNameOf(w) == TOOLTIPS_CLASSW && ::IsWindowVisible(w)) return w;
    }
    return nullptr;
  }

  // The text of the visible tip window of this process, or "(none)".
  static std::wstring ShownTip() {
    for (HWND w : testsupport::TopLevelWindowsOf(::GetCurrentProcessId())) {
      if (testsupport::ClassNameOf(w) != TOOLTIPS_CLASSW || !::IsWindowVisible(w)) continue;
      TTTOOLINFOW tool{};
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      if (!::SendMessageW(w, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool))) continue;
      std::wstring text(4096, L'\0');
      tool.lpszText = text.data();
      ::SendMessageW(w, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
      text.resize(std::wcslen(text.c_str()));
      return text;
    }
    return L"(none)";
  }
};

TEST_F(CellTips, CutCellsShowTheirWholeTextErrorListsTheirMessages) {
  const Text longUrl = "http://site.quenlo.test/" + Text(200, 'a') + Gbk(u8"/页面.html");
  Rows().Clear();
  Rows().InsertRow(1, longUrl);
  Rows().SetCell(
      0, 1,
      Gbk(u8R"([{"code":"07","message":"标签 'html' 的强制性属性 'mip' 缺失"},{"message":"禁止使用 <img> & <video>"}])"));
  Rows().SetCell(0, 2, Gbk(u8"{\"success\":0,\"remain\":999997,\"not_same_site\":[\"http://other.test/\"]}"));
  Rows().InsertRow(2, "http://a/2");
  Rows().SetCell(1, 1, Gbk(u8"校验通过"));
  Rows().SetCell(1, 2, Gbk(u8"[\"not an error list\",{\"message\":1},\"and more text\"]"));
  uitest::Pump();

  struct Case {
    const char* name;
    int row, column;
    std::wstring tip;
  };
  const Case cases[] = {
      {"cut URL", 0, 0, L"http://site.quenlo.test/" + std::wstring(200, L'a') + L"/页面.html"},
      {"error list", 0, 1, L"标签 'html' 的强制性属性 'mip' 缺失\r\n禁止使用 <img> & <video>"},
      {"cut answer", 0, 2, L"{\"success\":0,\"remain\":999997,\"not_same_site\":[\"http://other.test/\"]}"},
      {"URL that fits", 1, 0, L"(none)"},
      {"status that fits", 1, 1, L"(none)"},
      {"other JSON, cut, as it is", 1, 2, L"[\"not an error list\",{\"message\":1},\"and more text\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RestOn(c.row, c.column), c.tip);
  }
}

// IndexNow's column shows its long failure texts whole in the tip, as the other
// columns do; a short text that fits shows none.
TEST_F(CellTips, TheIndexNowColumnsLongTextsShowWhole) {
  window_->ShowIndexNowColumn(true);
  Rows().Clear();
  Rows().InsertRow(1, "http://a/1");
  Rows().SetCell(0, 3, Gbk(u8"IndexNow 拒绝：网址不属于该主机或密钥与协议不符 (422)"));
  Rows().InsertRow(2, "http://a/2");
  Rows().SetCell(1, 3, Gbk(u8"已提交"));
  uitest::Pump();
  EXPECT_EQ(RestOn(0, 3), L"IndexNow 拒绝：网址不属于该主机或密钥与协议不符 (422)");
  EXPECT_EQ(RestOn(1, 3), L"(none)");
}

// Tips wrap at 460 pixels at 96 DPI, and at that width scaled at the display's DPI (the
// scale runs of tests/ui/dpi-scales.sh), so a tip holds as many characters at every scale.
TEST_F(CellTips, ATipWrapsAtItsWidthForTheDisplaysScale) {
  Rows().Clear();
  Rows().InsertRow(1, "http://site.quenlo.test/" + Text(300, 'c'));
  uitest::Pump();
  ASSERT_NE(RestOn(0, 0), L"(none)");
  const HWND tip = ShownTipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), uitest::Scaled(460, uitest::DisplayDpi()));
}

TEST_F(CellTips, LeavingTheCellHidesTheTip) {
  Rows().Clear();
  Rows().InsertRow(1, "http://site.quenlo.test/" + Text(100, 'b'));
  uitest::Pump();
  ASSERT_NE(RestOn(0, 0), L"(none)");
  ::SendMessageW(List(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(ShownTip(), L"(none)");
  ASSERT_NE(RestOn(0, 0), L"(none)");
  // Moving to another cell hides it until the mouse rests again.
  RECT r{};
  ListView_GetSubItemRect(List(), 0, 2, LVIR_LABEL, &r);
  ::SendMessageW(List(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
  EXPECT_EQ(ShownTip(), L"(none)");
}

}  // namespace
