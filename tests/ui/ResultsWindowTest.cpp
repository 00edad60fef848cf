// The list's result actions on the real window: the context menu's items and their
// greying (IndexNow's copy while its column is shown), opened by a right click and by
// the keys; the copies read back from the
// clipboard; the export driven through the real Save As dialog and its file read back
// byte for byte; a cancelled export; a failing one (a read-only folder, a read-only
// target) with its message and nothing left behind.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "base/Files.h"
#include "harness/Clipboard.h"
#include "harness/TestSupport.h"
#include "harness/WindowWatcher.h"
#include "ui/PopupMenuReader.h"
#include "ui/ResultsMenu_win.h"
#include "ui/SaveAsDriver.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using testsupport::ClassNameOf;
using testsupport::ClipboardText;
using testsupport::Gbk;
using testsupport::TempDir;
using testsupport::WindowTextOf;
using testsupport::WindowWatcher;

std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// The worker's texts for a push that went through, as the program hands them in.
bool Done(std::string_view returned) { return returned == "提交成功" || returned == "重复提交"; }

// A stand-in for the program's IndexNow rule: a row whose fourth cell starts "IndexNow"
// (the failures' texts do) is left.
bool IndexNowLeft(const ResultRow& row) { return row.indexNow.starts_with("IndexNow"); }

struct Row {
  std::u8string url, validation, returned, indexNow;
};

void FillList(UrlList& list, const std::vector<Row>& rows) {
  list.Clear();
  for (const Row& r : rows) {
    const int i = list.InsertRow(list.RowCount() + 1, Gbk(r.url));
    list.SetCell(i, 1, Gbk(r.validation));
    list.SetCell(i, 2, Gbk(r.returned));
    list.SetCell(i, 3, Gbk(r.indexNow));
  }
  uitest::Pump();
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

using uitest::MenuItemSeen;

class ResultsWindow : public uitest::MainWindowTest {
 protected:
  // The window is handed the test that tells done rows, as the program hands it.
  MainWindowHandlers Handlers() override {
    MainWindowHandlers handlers = uitest::UiHandlers();
    handlers.rowSucceeded = &Done;
    handlers.onPaste = [this] { ++pastes_; };
    handlers.onCheckOnly = [this] { ++checks_; };
    handlers.checkOnlyAllowed = [this] { return checkAllowed_; };
    handlers.onHistory = [this] { ++histories_; };
    handlers.onIndexNowSettings = [this] { ++indexNowSettings_; };
    handlers.indexNowLeft = &IndexNowLeft;
    return handlers;
  }
  int pastes_ = 0;
  int checks_ = 0;
  int histories_ = 0;
  int indexNowSettings_ = 0;
  bool checkAllowed_ = true;
  // The cases that read the menu (whose paste item follows the clipboard) or the
  // clipboard hold it for their length: every program on the display shares it. It
  // holds text when they start, so the paste is offered.
  void HoldTheClipboard() {
    clipboard_.emplace();
    ASSERT_TRUE(clipboard_->held());
    testsupport::PutClipboardMarker();
  }

  std::optional<testsupport::ClipboardLock> clipboard_;

  void Fill(const std::vector<Row>& rows) { FillList(Rows(), rows); }

  [[nodiscard]] HWND List() const { return Control(MainWindow::kIdUrlList); }

  void Select(int row) {
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0) ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    uitest::Pump();
  }

  [[nodiscard]] POINT RowPoint(int row) const {
    RECT r{};
    ListView_GetItemRect(List(), row, &r, LVIR_LABEL);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // The menu's items (PopupMenuReader.h); with chooseFirst the first enabled item is
  // picked with the arrow and Enter keys instead of closing it.
  std::vector<MenuItemSeen> WithMenu(const std::function<void()>& open, bool chooseFirst = false) {
    return uitest::WithMenu(open, chooseFirst ? VK_DOWN : 0);
  }

  std::vector<MenuItemSeen> MenuFromContextMessage() {
    const POINT at = RowPoint(0);
    POINT screen = at;
    ::ClientToScreen(List(), &screen);
    return WithMenu([&] {
      ::SendMessageW(Main(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(screen.x, screen.y));
    });
  }

  void Command(int id) {
    ::SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    uitest::Pump();
  }
};

// The menu's items in order (the separator has no caption); the clipboard holds text
// in these cases, so the paste is offered; the IndexNow settings and the history always
// are.
std::vector<MenuItemSeen> Items(bool copyGrey, bool unsuccessfulGrey, bool exportGrey, bool checkGrey) {
  return {{L"复制网址", copyGrey},   {L"复制未成功的网址", unsuccessfulGrey}, {L"导出结果…", exportGrey},
          {L"", false},              {L"粘贴网址", false},                    {L"只校验（不推送）", checkGrey},
          {L"IndexNow 设置…", false}, {L"推送记录…", false}};
}

TEST_F(ResultsWindow, MenuItemsInOrderGreyedWhenTheyHaveNothingToActOn) {
  ASSERT_NO_FATAL_FAILURE(HoldTheClipboard());
  struct Case {
    const char* name;
    std::vector<Row> rows;
    int selected;
    std::vector<MenuItemSeen> items;
  };
  const Case cases[] = {
      {"a row selected, one not done",
       {{u8"http://a/1", u8"", u8"提交成功"}, {u8"http://a/2", u8"", u8""}},
       1,
       Items(false, false, false, false)},
      {"nothing selected, every row done",
       {{u8"http://a/1", u8"校验通过", u8"提交成功"}, {u8"http://a/2", u8"", u8"重复提交"}},
       -1,
       Items(true, true, false, false)},
      {"the empty list", {}, -1, Items(true, true, true, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.rows);
    Select(c.selected);
    EXPECT_EQ(MenuFromContextMessage(), c.items);
  }
}

// The owner's items: the paste only while the clipboard holds text, the check only
// while the owner allows it, the history always; each chosen runs the owner's handler.
TEST_F(ResultsWindow, PasteAndCheckItemsFollowTheClipboardAndTheOwner) {
  ASSERT_NO_FATAL_FAILURE(HoldTheClipboard());
  Fill({{u8"http://a/1", u8"", u8""}});
  Select(0);
  checkAllowed_ = false;
  EXPECT_EQ(MenuFromContextMessage(), Items(false, false, false, true));
  checkAllowed_ = true;
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  std::vector<MenuItemSeen> noText = Items(false, false, false, false);
  noText[4].grayed = true;
  EXPECT_EQ(MenuFromContextMessage(), noText);
  Command(ResultsMenu::kIdPasteUrls);
  Command(ResultsMenu::kIdCheckOnly);
  Command(ResultsMenu::kIdHistory);
  Command(ResultsMenu::kIdIndexNowSettings);
  EXPECT_EQ(pastes_, 1);
  EXPECT_EQ(checks_, 1);
  EXPECT_EQ(histories_, 1);
  EXPECT_EQ(indexNowSettings_, 1);
}

// While IndexNow's column is shown the menu offers its copy just after the push's, greyed
// while no row is left for it; chosen, it copies those rows' URLs in list order, and the
// push's copy leaves out a pushed row whatever IndexNow said of it. Hidden again, the
// menu is as it was.
TEST_F(ResultsWindow, WithIndexNowTheMenuOffersItsCopyNextToThePushs) {
  ASSERT_NO_FATAL_FAILURE(HoldTheClipboard());
  window_->ShowIndexNowColumn(true);
  Fill({
      {u8"http://a/pushed", u8"校验通过", u8"提交成功", u8"已提交"},
      {u8"http://a/key-wrong", u8"校验通过", u8"提交成功", u8"IndexNow 未提交：密钥文件不符"},
      {u8"http://a/invalid", u8"x", u8"校验不通过", u8""},
      {u8"http://a/refused", u8"校验通过", u8"提交成功", u8"IndexNow 拒绝：密钥无效 (403)"},
  });
  Select(0);
  std::vector<MenuItemSeen> items = Items(false, false, false, false);
  items.insert(items.begin() + 2, MenuItemSeen{L"复制 IndexNow 未提交的网址", false});
  EXPECT_EQ(MenuFromContextMessage(), items);
  Command(ResultsMenu::kIdCopyIndexNowLeft);
  EXPECT_EQ(ClipboardText(), L"http://a/key-wrong\r\nhttp://a/refused\r\n");
  Command(ResultsMenu::kIdCopyUnsuccessful);
  EXPECT_EQ(ClipboardText(), L"http://a/invalid\r\n");

  Fill({{u8"http://a/pushed", u8"校验通过", u8"提交成功", u8"已提交"}});
  Select(0);
  items = Items(false, true, false, false);
  items.insert(items.begin() + 2, MenuItemSeen{L"复制 IndexNow 未提交的网址", true});
  EXPECT_EQ(MenuFromContextMessage(), items);

  window_->ShowIndexNowColumn(false);
  EXPECT_EQ(MenuFromContextMessage(), Items(false, true, false, false));
}

// The export writes the fourth column while it is shown, and only then.
TEST_F(ResultsWindow, ExportWritesTheIndexNowColumnWhileItIsShown) {
  Fill({{u8"http://a/1", u8"校验通过", u8"提交成功", u8"已接收（待验证密钥）"}, {u8"http://a/2", u8"", u8"", u8""}});
  TempDir dir(L"导出");
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    window_->ShowIndexNowColumn(shown);
    const std::wstring target = dir.File(shown ? L"四列.csv" : L"三列.csv");
    uitest::SaveAsDriver driver(target);
    Command(ResultsMenu::kIdExportResults);
    const std::string expected =
        shown ? "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据,IndexNow\r\nhttp://a/1,校验通过,提交成功,已接收（待验证密钥）\r\n") +
                    "http://a/2,,,\r\n"
              : "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据\r\nhttp://a/1,校验通过,提交成功\r\n") + "http://a/2,,\r\n";
    EXPECT_EQ(testsupport::ReadBytes(target), expected);
  }
}

TEST_F(ResultsWindow, RightClickOnARowSelectsItAndOpensTheMenu) {
  ASSERT_NO_FATAL_FAILURE(HoldTheClipboard());
  Fill({{u8"http://a/1", u8"", u8""}, {u8"http://a/2", u8"", u8""}});
  Select(-1);
  const POINT at = RowPoint(1);
  const auto items = WithMenu([&] {
    // The button comes up at once, as a click: the list's own tracking ends on it.
    ::PostMessageW(List(), WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ::SendMessageW(List(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  });
  EXPECT_EQ(items, Items(false, false, false, false));
  EXPECT_EQ(ListView_GetNextItem(List(), -1, LVNI_SELECTED), 1);
}

TEST_F(ResultsWindow, CopyUrlFromTheMenuAndWithCtrlC) {
  ASSERT_NO_FATAL_FAILURE(HoldTheClipboard());
  Fill({{u8"http://站点.quenlo.test/页面?a=1&b=2", u8"校验通过", u8"提交成功"}, {u8"http://a/2", u8"", u8""}});
  Select(0);
  // Chosen in the real menu with the keys: the first item is "复制网址".
  WithMenu([&] { ::SendMessageW(Main(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), -1); }, true);
  EXPECT_EQ(ClipboardText(), L"http://站点.quenlo.test/页面?a=1&b=2");

  Select(1);
  BYTE keys[256];
  ASSERT_TRUE(::GetKeyboardState(keys));
  BYTE held[256];
  std::memcpy(held, keys, sizeof held);
  held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
  ::SetKeyboardState(held);
  ::SendMessageW(List(), WM_KEYDOWN, 'C', 1);
  ::SetKeyboardState(keys);
  EXPECT_EQ(ClipboardText(), L"http://a/2");

  // Nothing selected: the clipboard keeps what it had.
  testsupport::PutClipboardMarker();
  Select(-1);
  Command(ResultsMenu::kIdCopyUrl);
  EXPECT_EQ(ClipboardText(), L"(marker)");
}

TEST_F(ResultsWindow, CopyUnsuccessfulUrlsLeavesOutDoneRowsInListOrder) {
  ASSERT_NO_FATAL_FAILURE(HoldTheClipboard());
  Fill({
      {u8"http://a/pushed", u8"校验通过", u8"提交成功"},
      {u8"http://a/invalid", u8"[{\"message\":\"x\"}]", u8"校验不通过"},
      {u8"http://a/logged", u8"", u8"重复提交"},
      {u8"http://a/网页", u8"", u8""},
      {u8"http://a/quota", u8"校验通过", u8"今日提交额度干净了"},
      {u8"http://a/answer", u8"校验通过", u8"{\"success\":0}"},
      {u8"http://a/pushed-too", u8"校验通过", u8"提交成功"},
  });
  Command(ResultsMenu::kIdCopyUnsuccessful);
  EXPECT_EQ(ClipboardText(), L"http://a/invalid\r\nhttp://a/网页\r\nhttp://a/quota\r\nhttp://a/answer\r\n");
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(::towlower(c));
  while (!s.empty() && s.back() == L'\\') s.pop_back();
  return s;
}

TEST_F(ResultsWindow, ExportWritesEveryRowAsCsvThroughTheSaveAsDialog) {
  Fill({
      {u8"http://站点.quenlo.test/a,b", u8"[{\"message\":\"缺少 \\\"mip\\\" 标签\"}]", u8"校验不通过"},
      {u8"http://a/2", u8"校验通过", u8"line 1\r\nline 2"},
      {u8"http://a/3", u8"", u8""},
      {u8"http://a/4", u8"校验通过", u8"提交成功"},
  });
  TempDir dir(L"导出");
  const std::wstring target = dir.File(L"结果.csv");
  uitest::SaveAsDriver driver(target);
  Command(ResultsMenu::kIdExportResults);

  EXPECT_EQ(driver.dialogs, 1);
  EXPECT_TRUE(driver.messages.empty());
  // quenlo-结果-YYYYMMDD-HHMM.csv, in the program's folder.
  const std::wstring& name = driver.offeredName;
  ASSERT_EQ(name.size(), std::wstring(L"quenlo-结果-20261220-0906.csv").size()) << name;
  EXPECT_EQ(name.substr(0, 10), L"quenlo-结果-");
  EXPECT_EQ(name.substr(name.size() - 4), L".csv");
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  EXPECT_EQ(name.substr(10, 6), std::to_wstring(now.wYear * 100 + now.wMonth));
  EXPECT_EQ(Lower(driver.offeredFolder), Lower(RunDirectory()));

  const std::string expected = "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据\r\n") +
                               U8(u8"\"http://站点.quenlo.test/a,b\",\"[{\"\"message\"\":\"\"缺少 \\\"\"mip\\\"\" "
                                  u8"标签\"\"}]\",校验不通过\r\n") +
                               U8(u8"http://a/2,校验通过,\"line 1\r\nline 2\"\r\n") + "http://a/3,,\r\n" +
                               U8(u8"http://a/4,校验通过,提交成功\r\n");
  EXPECT_EQ(testsupport::ReadBytes(target), expected);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::wstring>{L"结果.csv"});
}

// An address with a user name and password: the list and the export show "***" in
// their place; the row itself keeps them for the requests.
TEST_F(ResultsWindow, AnAddressesSecretsAreNeitherShownNorExported) {
  Fill({{u8"https://admin:secret@a/1", u8"校验通过", u8"{\"url\":\"https://admin:secret@a/1\"}"}});
  EXPECT_EQ(uitest::ListCellText(List(), 0, 0), L"https://***@a/1");
  EXPECT_EQ(uitest::ListCellText(List(), 0, 2), L"{\"url\":\"https://***@a/1\"}");
  EXPECT_EQ(Rows().GetCell(0, 0), "https://admin:secret@a/1");
  TempDir dir(L"导出");
  const std::wstring target = dir.File(L"结果.csv");
  uitest::SaveAsDriver driver(target);
  Command(ResultsMenu::kIdExportResults);
  const std::string csv = testsupport::ReadBytes(target);
  EXPECT_EQ(csv.find("secret"), std::string::npos) << csv;
  EXPECT_NE(csv.find("https://***@a/1,"), std::string::npos) << csv;
}

TEST_F(ResultsWindow, CancelledExportWritesNothing) {
  Fill({{u8"http://a/1", u8"", u8""}});
  // Other tests write into the program's folder meanwhile; an export's file would carry
  // the default name.
  const auto exports = [] {
    std::vector<std::wstring> names;
    for (const std::wstring& name : FilesIn(RunDirectory())) {
      if (name.rfind(L"quenlo-结果-", 0) == 0) names.push_back(name);
    }
    return names;
  };
  const std::vector<std::wstring> before = exports();
  uitest::SaveAsDriver driver(L"");
  Command(ResultsMenu::kIdExportResults);
  EXPECT_EQ(driver.dialogs, 1);
  EXPECT_TRUE(driver.messages.empty());
  EXPECT_EQ(exports(), before);
}

TEST_F(ResultsWindow, ExportIntoAReadOnlyFolderSaysWhyAndLeavesNoFile) {
  // Made read-only for the test run by the suite (export-folders.sh).
  const std::wstring folder = testsupport::BuildPath(L"tests\\ui\\read-only");
  ASSERT_TRUE(testsupport::FileExists(folder));
  ASSERT_FALSE(testsupport::WriteBytes(folder + L"\\probe.txt", "x")) << "the folder is not read-only";
  Fill({{u8"http://a/1", u8"", u8""}});
  uitest::SaveAsDriver driver(folder + L"\\out.csv");
  Command(ResultsMenu::kIdExportResults);
  ASSERT_EQ(driver.messages.size(), 1u);
  const std::wstring& message = driver.messages[0];
  EXPECT_EQ(message.rfind(L"结果未能导出到 " + folder + L"\\out.csv\r\n", 0), 0u) << message;
  EXPECT_GT(message.size(), (L"结果未能导出到 " + folder + L"\\out.csv\r\n").size()) << "no cause given";
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(ResultsWindow, ExportFillingTheDiskKeepsTheOldFileWhole) {
  // A 64 KB file system made by the suite; the export below needs more than twice that.
  const std::wstring folder = testsupport::BuildPath(L"tests\\ui\\small");
  ASSERT_TRUE(testsupport::FileExists(folder));
  const std::wstring target = folder + L"\\old.csv";
  ASSERT_TRUE(testsupport::WriteBytes(target, "old bytes"));
  Rows().Clear();
  for (int i = 1; i <= 2000; ++i)
    Rows().InsertRow(i, uitest::Numbered("http://site.quenlo.test/a/long/path/", i) + Text(40, 'x'));
  uitest::Pump();
  uitest::SaveAsDriver driver(target);
  Command(ResultsMenu::kIdExportResults);
  const std::vector<std::wstring> left = FilesIn(folder);
  const std::string kept = testsupport::ReadBytes(target);
  ::DeleteFileW(target.c_str());
  // The dialog's own question whether to replace the file, then the failure.
  ASSERT_EQ(driver.messages.size(), 2u) << testsupport::Utf8(GbkFromUtf16(driver.messages.back()));
  EXPECT_EQ(driver.messages[1].rfind(L"结果未能导出到 " + target + L"\r\n", 0), 0u) << driver.messages[1];
  EXPECT_EQ(kept, "old bytes");
  EXPECT_EQ(left, std::vector<std::wstring>{L"old.csv"});
}

}  // namespace
