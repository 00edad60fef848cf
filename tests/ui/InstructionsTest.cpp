// The instructions box, read from the box itself while it is up: caption, text (the
// version line at its end), one OK button, no icon, no owner, the program's window
// disabled under it.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/Encoding.h"
#include "base/ProgramVersion.h"
#include "harness/ProgramRun.h"
#include "ui/Instructions.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using testsupport::WindowTextOf;
using uitest::MainWindowTest;

struct BoxChild {
  std::wstring className;
  int id;
  std::wstring text;
  LONG style;
  bool visible;
  bool hasIcon;
};

struct SeenBox {
  bool found = false;
  std::wstring caption;
  HWND owner = nullptr;
  bool mainEnabled = true;
  std::vector<BoxChild> children;
};

// This process's visible dialog box with the caption, or null.
HWND FindBox(const std::wstring& caption) {
  return testsupport::FindVisibleWindow(::GetCurrentProcessId(), caption, L"#32770");
}

// Waits on its own thread for this process's dialog box with the caption, reads it,
// then presses OK.
class BoxReader {
 public:
  BoxReader(const std::wstring& caption, HWND mainWindow) : caption_(caption), main_(mainWindow) {
    body_ = [this] { Run(); };
    thread_ = uitest::StartThread(&body_);
  }
  // False when the thread has not finished in time.
  bool Wait() { return ::WaitForSingleObject(thread_.get(), 20000) == WAIT_OBJECT_0; }
  SeenBox seen;

 private:
  void Run() {
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
      box = FindBox(caption_);
      if (!box) ::Sleep(10);
    }
    if (!box) return;
    seen.found = true;
    seen.caption = WindowTextOf(box);
    seen.owner = ::GetWindow(box, GW_OWNER);
    seen.mainEnabled = main_ && ::IsWindowEnabled(main_);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      const LONG style = ::GetWindowLongW(child, GWL_STYLE);
      const bool icon = testsupport::ClassNameOf(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
                        ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
      seen.children.push_back({testsupport::ClassNameOf(child), ::GetDlgCtrlID(child), WindowTextOf(child), style,
                               ::IsWindowVisible(child) != FALSE, icon});
    }
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

  std::wstring caption_;
  HWND main_;
  std::function<void()> body_;
  UniqueHandleW32 thread_;
};

constexpr wchar_t kCaption[] = L"使用说明！";
// The five lines, then the build's version (which the resources test holds to VERSION).
const std::wstring kText = L"Quenlo说明\r\n"
                           L"1.将TXT文本 拖入软件 | 格式为完整网址，1行1网址\r\n"
                           L"2.使用sitemap地图 | 自动匹配<loc></loc>中网址\r\n"
                           L"增加功能 校验通过后在提交数据\r\n"
                           L"增加功能 自动记录推送成功数据\r\n"
                           L"版本 " + Utf16FromGbk(ProgramVersionText()) + L"\r\n";

void ExpectInstructionsBox(const SeenBox& box) {
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.caption, kCaption);
  EXPECT_EQ(box.owner, nullptr);
  int buttons = 0;
  bool textSeen = false;
  for (const BoxChild& child : box.children) {
    if (!child.visible) continue;
    EXPECT_FALSE(child.hasIcon) << "an icon is shown";
    if (child.className == L"Button") {
      ++buttons;
      EXPECT_EQ(child.id, IDOK);
    }
    if (child.className == L"Static" && child.text == kText) textSeen = true;
  }
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(textSeen) << "the message text was not found in the box";
}

TEST_F(MainWindowTest, InstructionsButtonShowsTheTaskModalBox) {
  BoxReader reader(kCaption, Main());
  // The click runs the handler inside this call; it returns once the box is dismissed.
  ::SendMessageW(Control(MainWindow::kIdHelpButton), BM_CLICK, 0, 0);
  ASSERT_TRUE(reader.Wait());
  ExpectInstructionsBox(reader.seen);
  EXPECT_FALSE(reader.seen.mainEnabled) << "the program's window stays usable under the box";
  EXPECT_TRUE(::IsWindowEnabled(Main()));
}

TEST(Instructions, ShowInstructionsWithoutAWindow) {
  BoxReader reader(kCaption, nullptr);
  ShowInstructions();
  ASSERT_TRUE(reader.Wait());
  ExpectInstructionsBox(reader.seen);
}

TEST_F(MainWindowTest, PostsFromOtherThreadsRunWhileTheBoxIsUp) {
  Text read;
  bool boxSeen = false;
  bool posted = false;
  auto worker = [&] {
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
      box = FindBox(kCaption);
      if (!box) ::Sleep(10);
    }
    boxSeen = box != nullptr;
    // The box's own loop runs the closure; it closes the box once it has run.
    posted = PostToUiThread([&, box] {
      Rows().SetCell(0, 2, "提交成功");
      read = Rows().GetCell(0, 0);
      if (box) ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  ShowInstructions();
  ASSERT_EQ(::WaitForSingleObject(thread.get(), 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(boxSeen);
  EXPECT_TRUE(posted);
  EXPECT_EQ(read, "https://www.mipengine.org/");
  EXPECT_EQ(Rows().GetCell(0, 2), "提交成功");
}

}  // namespace
