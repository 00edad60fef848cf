// IndexNow from the window, end to end: the real program with a key in mip_push.ini runs
// a batch over the test site, whose key file the peers' IndexNow endpoint fetches; the
// list's fourth column, the summary's IndexNow count, what the endpoint recorded and
// indexnow.txt agree; a second press over the same rows submits nothing again; a key
// file that does not hold the key names its host in a box after the summary and leaves
// the MIP pushes as they were. The first case keeps a capture of the window after its
// batch (build/tests/e2e/96dpi-indexnow-batch.png, at the display's DPI).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SubmissionFixture.h"
#include "base/Settings.h"
#include "harness/NamedLock.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "ui/ScaleExpectations.h"
#include "ui/WindowShot.h"

namespace e2e {
namespace {

// Every case takes a key of its own: the test site's key files are every lane's.
class IndexNowWindowE2e : public SubmissionE2e {
 protected:
  void TearDown() override {
    if (!keyFile_.empty()) PeersClient::RemoveKeyFile(keyFile_);
  }
  // IndexNow on in the program's settings, with the test endpoint, before the start.
  void StartWithKey(const std::string& key) {
    WriteSettingIn(dir_.path(), kKeyIndexNowKey, key);
    WriteSettingIn(dir_.path(), kKeyIndexNowUrl, kIndexNowUrl);
    ASSERT_NO_FATAL_FAILURE(Start());
  }
  void PutKeyFile(const std::string& key, const std::string& holds) {
    keyFile_ = key + ".txt";
    ASSERT_TRUE(PeersClient::PutKeyFile(keyFile_, holds));
  }
  // Keeps what the window shows now, over every other window for the moment, once the
  // program's boxes have gone. Standing over the others is what a drop of another case
  // does too (ProgramDriver::DropFiles), whose files would then land in this window: the
  // two take the pointer's lock in turn.
  void Capture(const std::wstring& name) {
    const testsupport::PointerLock pointer;
    ASSERT_TRUE(pointer.held()) << "the pointer lock was not taken";
    const HWND window = program_->window();
    const DWORD process = program_->processId();
    ASSERT_TRUE(program_->WaitUntil(
        [&] {
          for (const HWND w : testsupport::TopLevelWindowsOf(process)) {
            if (::IsWindowVisible(w) && testsupport::ClassNameOf(w) == L"#32770") return false;
          }
          return true;
        },
        10000));
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);  // painted
    const uitest::WindowShot shot(window);
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const std::wstring folder = testsupport::BuildPath(L"tests\\e2e");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(shot.SavePng(folder + L"\\" + name + L".png"));
  }
  [[nodiscard]] std::string IndexNowLog() { return testsupport::ReadBytes(dir_.File(L"indexnow.txt")); }

  std::string keyFile_;
};

TEST_F(IndexNowWindowE2e, AWindowBatchSubmitsThePassedRowsOnceThroughIndexNow) {
  const std::string key = "quenloWindowBatch01";
  ASSERT_NO_FATAL_FAILURE(PutKeyFile(key, key + "\r\n"));
  ASSERT_NO_FATAL_FAILURE(StartWithKey(key));
  const std::vector<std::string> rows = {Site("/news/1.html"), Site("/invalid/2.html"), Site("/news/3.html")};
  ASSERT_NO_FATAL_FAILURE(LoadList("indexnow-right-key", rows));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(0, 3), L"已提交");
  EXPECT_EQ(Cell(1, 2), L"校验不通过");
  EXPECT_EQ(Cell(1, 3), L"");  // IndexNow takes no row the validator refused
  EXPECT_EQ(Cell(2, 3), L"已提交");
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 1, 0, 0) + TodayOf(2) + L"；IndexNow 已提交 2 条");
  // One box: the key file held the key.
  EXPECT_EQ(program_->MessagesSeen().size(), 2u);  // the fetch's and the summary
  const std::string submitted = Site("/news/1.html") + "\r\n" + Site("/news/3.html") + "\r\n";
  EXPECT_EQ(Sorted(LinesOf(peers_.IndexNowAccepted())), Sorted(LinesOf(submitted)));
  EXPECT_EQ(Sorted(LinesOf(IndexNowLog())), Sorted(LinesOf(submitted)));
  ASSERT_NO_FATAL_FAILURE(Capture(std::to_wstring(uitest::DisplayDpi()) + L"dpi-indexnow-batch"));
  const int requests = peers_.Counts().indexNow;
  EXPECT_GT(requests, 0);

  // The same rows again: the push log and indexnow.txt have them, so nothing goes out.
  ASSERT_NO_FATAL_FAILURE(LoadList("indexnow-right-key", rows));
  EXPECT_EQ(Cell(0, 3), L"");
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Cell(0, 2), L"重复提交");
  EXPECT_EQ(Cell(0, 3), L"未提交（已提交过）");
  EXPECT_EQ(Cell(2, 3), L"未提交（已提交过）");
  EXPECT_EQ(Cell(1, 3), L"");
  EXPECT_NE(LastSummary().find(L"；IndexNow 已提交 0 条"), std::wstring::npos) << GbkOf(LastSummary());
  EXPECT_EQ(peers_.Counts().indexNow, requests) << "the second press submitted again";
  EXPECT_EQ(Sorted(LinesOf(IndexNowLog())), Sorted(LinesOf(submitted)));
  CloseAndCheck();
}

TEST_F(IndexNowWindowE2e, AWrongKeyFileIsNamedAfterTheSummaryAndThePushesStand) {
  const std::string key = "quenloWindowBatch02";
  ASSERT_NO_FATAL_FAILURE(PutKeyFile(key, "someoneElsesKey-0000\r\n"));
  ASSERT_NO_FATAL_FAILURE(StartWithKey(key));
  ASSERT_NO_FATAL_FAILURE(LoadList("indexnow-wrong-key", {Site("/news/1.html"), Site("/news/2.html")}));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Cell(0, 2), L"提交成功");
  EXPECT_EQ(Cell(1, 2), L"提交成功");
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(Cell(row, 3).rfind(L"IndexNow 未提交：", 0), 0u) << GbkOf(Cell(row, 3));
  }
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 0, 0, 0) + TodayOf(2) + L"；IndexNow 已提交 0 条，失败 2 条");
  // After the summary, one box with the host and why, with a warning's icon.
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->MessagesSeen().size() >= 3; }, 20000));
  const testsupport::SeenMessageBox box = program_->MessagesSeen()[2];
  EXPECT_EQ(box.caption, L"信息：");
  EXPECT_FALSE(box.hasErrorIcon);
  EXPECT_EQ(box.text.rfind(L"IndexNow 未提交 site.quenlo.test", 0), 0u) << GbkOf(box.text);
  EXPECT_NE(box.text.find(WideOfUtf8(key)), std::wstring::npos) << GbkOf(box.text);
  EXPECT_EQ(peers_.IndexNowAccepted(), "");
  EXPECT_EQ(LinesOf(peers_.Accepted()).size(), 2u);
  CloseAndCheck();
}

}  // namespace
}  // namespace e2e
