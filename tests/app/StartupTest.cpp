// The real program started in a folder of its own: settings into the boxes, the success
// log created beside it, a clean exit when the window closes.
#include <windows.h>

#include <gtest/gtest.h>

#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"

namespace {

using testsupport::ChildrenOfClass;
using testsupport::Gbk;
using testsupport::RunningProgram;
using testsupport::TempDir;
using testsupport::WindowTextOf;

// The text of the window's first two edit controls, taken in the order ChildrenOfClass lists them.
struct Boxes {
  std::wstring endpoint;
  std::wstring sitemap;
};

Boxes ReadBoxes(HWND window) {
  const auto edits = ChildrenOfClass(window, L"Edit");
  Boxes boxes;
  // Fewer than two edits leaves both strings empty instead of indexing past the end.
  if (edits.size() >= 2) {
    boxes.endpoint = WindowTextOf(edits[0]);
    boxes.sitemap = WindowTextOf(edits[1]);
  }
  return boxes;
}

TEST(Startup, FirstRunInAnEmptyFolder) {
  TempDir dir(L"首次运行");
  RunningProgram program(dir.path());
  ASSERT_TRUE(program.started());
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const Boxes boxes = ReadBoxes(window);
  EXPECT_EQ(boxes.endpoint, L"");
  EXPECT_EQ(boxes.sitemap, L"");
  // Looked at while the program still runs, so it is the start that must create the log, not the
  // close.
  EXPECT_TRUE(testsupport::FileExists(dir.File(L"success.txt")));
  EXPECT_EQ(testsupport::ReadBytes(dir.File(L"success.txt")), "");
  ASSERT_TRUE(program.CloseAndWait());
  EXPECT_EQ(program.exitCode(), 0u);
}

TEST(Startup, SettingsFillTheBoxesAndTheLogIsKept) {
  // Hangul has no form in GBK, so the program must keep its folder path wide to find the files
  // here.
  TempDir dir(L"설정");
  // The key stands behind a foreign section, so the reader must find its own one first. The value
  // is GBK bytes in the file and is compared below as UTF-16.
  const std::string ini = "[other]\r\nk=1\r\n[mip_push]\r\napiurl=" +
                          Gbk(u8"http://push.quenlo.test/urls?site=例子&token=t") + "\r\n";
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"mip_push.ini"), ini));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"success.txt"), "http://a/1\r\nhttp://a/2\r\n"));
  RunningProgram program(dir.path());
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const Boxes boxes = ReadBoxes(window);
  EXPECT_EQ(boxes.endpoint, L"http://push.quenlo.test/urls?site=例子&token=t");
  EXPECT_EQ(boxes.sitemap, L"");
  // Taken before the close, because the window handle is no longer valid afterwards.
  RECT place{};
  ::GetWindowRect(window, &place);
  ASSERT_TRUE(program.CloseAndWait());
  EXPECT_EQ(program.exitCode(), 0u);
  EXPECT_EQ(testsupport::ReadBytes(dir.File(L"success.txt")), "http://a/1\r\nhttp://a/2\r\n");
  // The close adds the window's place to its section and changes nothing else.
  const std::string kept = std::to_string(place.left) + "," + std::to_string(place.top) + "," +
                           std::to_string(place.right - place.left) + "," + std::to_string(place.bottom - place.top) +
                           ",0";
  // A window with left 10, top 20, right 810 and bottom 620 gives "window=10,20,800,600,0". It
  // lands at the end because its section is the last one in the file.
  EXPECT_EQ(testsupport::ReadBytes(dir.File(L"mip_push.ini")), ini + "window=" + kept + "\r\n");
}

}  // namespace
