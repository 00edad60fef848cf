// The retry list as the program makes it: the program's rule over the submission
// worker's own status texts picks the rows, and the copied text, saved as a file and
// dropped back through the drop target into the file import, gives exactly those rows.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "app/RetryRule.h"
#include "base/Encoding.h"
#include "harness/BlockDataObject.h"
#include "harness/Clipboard.h"
#include "harness/TestSupport.h"
#include "intake/UrlFile.h"
#include "submit/SubmitRow.h"
#include "ui/ResultsMenu_win.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using testsupport::Gbk;

class RetryList : public uitest::MainWindowTest {
 protected:
  // The program's retry rule, and a drop that replaces the list with the files' rows.
  MainWindowHandlers Handlers() override {
    MainWindowHandlers handlers = uitest::UiHandlers();
    handlers.rowSucceeded = &RowNeedsNoRetry;
    handlers.onFilesDropped = [this](const std::vector<std::wstring>& paths) {
      Rows().Replace(ReadDroppedFiles(paths));
    };
    return handlers;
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
      // Accepted too: fed back, it would be pushed a second time.
      {"http://site.quenlo.test/pushed-unlogged", kTextPushedNotLogged},
  };
  Rows().Clear();
  TextArray expected;
  for (const Row& r : rows) {
    const int i = Rows().InsertRow(Rows().RowCount() + 1, r.url);
    Rows().SetCell(i, kColumnReturned, r.returned);
    if (!r.url.empty() && r.returned != kTextPushed && r.returned != kTextPushedNotLogged &&
        r.returned != kTextRepeated) {
      expected.push_back(r.url);
    }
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
  ASSERT_TRUE(testsupport::WriteBytes(file, GbkFromUtf16(copied)));
  Drop(file);

  TextArray imported;
  for (int i = 0; i < Rows().RowCount(); ++i) {
    imported.push_back(Rows().GetCell(i, 0));
    EXPECT_EQ(Rows().GetCell(i, kColumnValidation), "");
    EXPECT_EQ(Rows().GetCell(i, kColumnReturned), "");
  }
  EXPECT_EQ(imported, expected);
}

}  // namespace
