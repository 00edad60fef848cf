// The retry list as the program makes it: the program's rule over the submission
// worker's own status texts picks the rows, and the copied text, saved as a file and
// dropped back through the drop target into the file import, gives exactly those rows.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "app/RetryRule.h"
#include "base/Wide_win.h"
#include "harness/BlockDataObject.h"
#include "harness/Clipboard.h"
#include "harness/TestSupport.h"
#include "intake/Intake.h"
#include "submit/SubmissionWorker.h"
#include "ui/FileDropTarget_win.h"
#include "ui/ResultsMenu_win.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using testsupport::Gbk;

class RetryList : public uitest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window_.reset();
    MainWindowHandlers handlers = uitest::UiHandlers();
    handlers.rowSucceeded = &RowNeedsNoRetry;
    window_ = std::make_unique<MainWindow>(std::move(handlers));
    ASSERT_TRUE(window_->Create());
    window_->Show(SW_SHOWNORMAL);
    FileDropTarget::SetDroppedHandler(&ImportDroppedFile);
    uitest::Pump();
  }
  void TearDown() override {
    FileDropTarget::SetDroppedHandler(nullptr);
    MainWindowTest::TearDown();
  }

  void Drop(const std::wstring& path) {
    auto* target = static_cast<IDropTarget*>(::GetPropW(Main(), L"OleDropTargetInterface"));
    ASSERT_NE(target, nullptr);
    auto* data = new testsupport::BlockDataObject;
    data->Add(CF_HDROP, testsupport::DropFilesBlock({path}));
    const POINTL at{400, 300};
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->Drop(data, MK_LBUTTON, at, &effect), S_OK);
    data->Release();
    uitest::Pump();
  }
};

TEST_F(RetryList, CopiedUnsuccessfulUrlsDropBackAsExactlyThoseRows) {
  struct Row {
    Text url;
    std::string_view returned;
  };
  const Row rows[] = {
      {"http://site.quenlo.test/pushed", kTextPushed},
      {Gbk(u8"http://site.quenlo.test/新闻/页面.html"), kTextInvalid},
      {"http://site.quenlo.test/logged", kTextRepeated},
      {"http://site.quenlo.test/waiting", ""},
      {"", kTextInvalid},  // nothing to send again
      {"http://site.quenlo.test/quota", kTextQuotaUsedUp},
      {Gbk(u8"http://site.quenlo.test/鎔"), kTextNotConvertible},
      {"http://site.quenlo.test/answer", "{\"success\":0,\"remain\":3}"},
      {"http://site.quenlo.test/failure", "707"},
      {"http://site.quenlo.test/pushed-too", kTextPushed},
  };
  UrlList::Clear();
  TextArray expected;
  for (const Row& r : rows) {
    const int i = UrlList::InsertRow(UrlList::RowCount() + 1, r.url);
    UrlList::SetCell(i, kColumnReturned, r.returned);
    if (!r.url.empty() && r.returned != kTextPushed && r.returned != kTextRepeated) expected.push_back(r.url);
  }
  uitest::Pump();

  const testsupport::ClipboardLock clipboard;
  ASSERT_TRUE(clipboard.held());
  testsupport::PutClipboardMarker();
  ::SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(ResultsMenu::kIdCopyUnsuccessful, 0), 0);
  uitest::Pump();
  const std::wstring copied = testsupport::ClipboardText();
  ASSERT_NE(copied, L"(marker)");

  // Pasted into a text file in the program's code page, as the import reads it.
  testsupport::TempDir dir(L"重试");
  const std::wstring file = dir.File(L"重试.txt");
  ASSERT_TRUE(testsupport::WriteBytes(file, TextFromWide(copied)));
  Drop(file);

  TextArray imported;
  for (int i = 0; i < UrlList::RowCount(); ++i) {
    imported.push_back(UrlList::GetCell(i, 0));
    EXPECT_EQ(UrlList::GetCell(i, kColumnValidation), "");
    EXPECT_EQ(UrlList::GetCell(i, kColumnReturned), "");
  }
  EXPECT_EQ(imported, expected);
}

}  // namespace
