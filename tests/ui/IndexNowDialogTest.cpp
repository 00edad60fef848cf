// The IndexNow settings dialog on real windows: its caption and boxes, "生成密钥" giving a
// key of the rules from the system's random source, a key against the rules refused with
// the rule and never kept, "保存密钥文件…" writing the key's exact bytes through the real
// Save As dialog, "验证" fetching the key file from the local test peers (the key
// location, or the list's first URL's host) and saying what it found, a close while a
// fetch hangs, and the modal run that Enter ends with 确定.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "base/IndexNowKey.h"
#include "harness/DesktopCase.h"
#include "harness/MessageBoxWatcher.h"
#include "harness/TestSupport.h"
#include "harness/WindowWatcher.h"
#include "Peers.h"
#include "ui/IndexNowDialogFixture.h"
#include "ui/SaveAsDriver.h"

namespace {

using testsupport::WindowTextOf;
using uitest::Pump;

constexpr wchar_t kKey[] = L"a1B2-c3D4e5F6g7H8i9J0";

std::wstring Wide(std::string_view gbk) { return Utf16FromGbk(gbk); }

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

class IndexNowDialogCase : public uitest::IndexNowDialogTest {
 protected:
  // Runs the messages until the check has ended and shown its verdict.
  testing::AssertionResult WaitForVerdict() {
    const DWORD start = ::GetTickCount();
    while (dialog_->Verifying() || !::IsWindowEnabled(Item(IndexNowDialog::kIdVerify))) {
      if (::GetTickCount() - start > 60000) return testing::AssertionFailure() << "验证 did not end";
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      Pump();
    }
    return testing::AssertionSuccess();
  }
  [[nodiscard]] std::wstring Status() const { return TextOf(IndexNowDialog::kIdStatus); }
};

TEST_F(IndexNowDialogCase, ShowsItsCaptionAndTheKeptValuesWithTheDefaultEndpoint) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  EXPECT_EQ(WindowTextOf(Dialog()), L"IndexNow 设置");
  EXPECT_EQ(::GetWindow(Dialog(), GW_OWNER), Main());
  EXPECT_EQ(TextOf(IndexNowDialog::kIdKeyEdit), L"");
  EXPECT_EQ(TextOf(IndexNowDialog::kIdLocationEdit), L"");
  EXPECT_EQ(TextOf(IndexNowDialog::kIdUrlEdit), L"https://api.indexnow.org/indexnow");
  for (const auto& [id, caption] : {std::pair{IndexNowDialog::kIdGenerate, L"生成密钥"},
                                    std::pair{IndexNowDialog::kIdSaveFile, L"保存密钥文件…"},
                                    std::pair{IndexNowDialog::kIdVerify, L"验证"}}) {
    EXPECT_EQ(TextOf(id), caption);
  }
  EXPECT_EQ(TextOf(IDOK), L"确定");
  EXPECT_EQ(TextOf(IDCANCEL), L"取消");
  dialog_.reset();

  ASSERT_NO_FATAL_FAILURE(OpenDialog({"a1B2-c3D4", "https://a.test/k.txt", "https://b.test/in"}));
  EXPECT_EQ(TextOf(IndexNowDialog::kIdKeyEdit), L"a1B2-c3D4");
  EXPECT_EQ(TextOf(IndexNowDialog::kIdLocationEdit), L"https://a.test/k.txt");
  EXPECT_EQ(TextOf(IndexNowDialog::kIdUrlEdit), L"https://b.test/in");
  // 取消 keeps nothing, and the dialog goes.
  Press(IDCANCEL);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(dialog_->kept());
}

TEST_F(IndexNowDialogCase, GenerateGivesAKeyOfTheRulesEachTimeAnother) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  std::set<std::wstring> keys;
  std::wstring last;
  for (int i = 0; i < 5; ++i) {
    Press(IndexNowDialog::kIdGenerate);
    last = TextOf(IndexNowDialog::kIdKeyEdit);
    EXPECT_EQ(last.size(), 32u) << GbkFromUtf16(last);
    EXPECT_TRUE(IsIndexNowKey(GbkFromUtf16(last))) << GbkFromUtf16(last);
    keys.insert(last);
  }
  EXPECT_EQ(keys.size(), 5u) << "the same key came twice";
  Press(IDOK);
  ASSERT_TRUE(dialog_->kept());
  EXPECT_EQ(Wide(dialog_->kept()->key), last);
  EXPECT_EQ(dialog_->kept()->url, "https://api.indexnow.org/indexnow");
}

// The focus cases run in a desktop of their own: on the test display another case's
// window may take the activation, and with it this thread's focus, at any moment.
class IndexNowDialogFocus : public IndexNowDialogCase {
 protected:
  void SetUp() override {
    if (testsupport::InCaseDesktop()) IndexNowDialogCase::SetUp();
  }
  void TearDown() override {
    if (testsupport::InCaseDesktop()) IndexNowDialogCase::TearDown();
  }
};

// A key against the rules: 确定 shows the rule, keeps nothing, leaves the dialog open
// with the focus in the key box; an emptied key then keeps IndexNow off.
TEST_F(IndexNowDialogFocus, AKeyAgainstTheRulesIsRefusedAndNotKept) {
  if (!testsupport::InCaseDesktop()) {
    testsupport::RunCaseInADesktop(L"IndexNowDialogFocus.AKeyAgainstTheRulesIsRefusedAndNotKept");
    return;
  }
  ASSERT_NO_FATAL_FAILURE(OpenDialog({"a1B2-c3D4", "", ""}));
  const std::vector<std::wstring> bads = {L"short", L"has space-in-it", L"下划线_不行_下划线", std::wstring(129, L'a')};
  for (const std::wstring& bad : bads) {
    SCOPED_TRACE(GbkFromUtf16(bad));
    Type(IndexNowDialog::kIdKeyEdit, bad);
    testsupport::MessageBoxWatcher boxes;
    Press(IDOK);
    ASSERT_TRUE(boxes.WaitFor(1));
    Pump();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].caption, L"IndexNow 设置");
    EXPECT_EQ(boxes.Seen()[0].text, Wide(kIndexNowKeyRule));
    ASSERT_NE(Dialog(), nullptr) << "the dialog closed";
    EXPECT_FALSE(dialog_->kept());
    EXPECT_EQ(::GetFocus(), Item(IndexNowDialog::kIdKeyEdit));
  }
  Type(IndexNowDialog::kIdKeyEdit, L"  ");
  Press(IDOK);
  EXPECT_EQ(Dialog(), nullptr);
  ASSERT_TRUE(dialog_->kept());
  EXPECT_EQ(dialog_->kept()->key, "");
}

TEST_F(IndexNowDialogCase, SaveKeyFileWritesTheKeyExactly) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  Type(IndexNowDialog::kIdKeyEdit, std::wstring(L" ") + kKey + L" ");
  testsupport::TempDir dir(L"密钥");
  const std::wstring target = dir.File(std::wstring(kKey) + L".txt");
  {
    uitest::SaveAsDriver driver(target);
    Press(IndexNowDialog::kIdSaveFile);
    EXPECT_EQ(driver.dialogs, 1);
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_EQ(driver.offeredName, std::wstring(kKey) + L".txt");
  }
  EXPECT_EQ(testsupport::ReadBytes(target), GbkFromUtf16(kKey));  // no mark, no line end
  EXPECT_NE(Status().find(target), std::wstring::npos) << GbkFromUtf16(Status());

  // A key against the rules writes nothing: the rule is shown instead of the dialog.
  Type(IndexNowDialog::kIdKeyEdit, L"bad key");
  testsupport::MessageBoxWatcher boxes;
  Press(IndexNowDialog::kIdSaveFile);
  ASSERT_TRUE(boxes.WaitFor(1));
  EXPECT_EQ(boxes.Seen()[0].text, Wide(kIndexNowKeyRule));
}

struct VerifyCase {
  const char* name;
  std::string location;  // the key location, on the HTTP peer
  bool holds;
  const wchar_t* said;  // a part of the status
};

class IndexNowVerify : public IndexNowDialogCase, public testing::WithParamInterface<VerifyCase> {};

// The key location fetched from the peer as it is: the file's text trimmed is the key,
// or the status says why not.
TEST_P(IndexNowVerify, FetchesTheKeyLocationAndSaysWhatItHolds) {
  const VerifyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenDialog({GbkFromUtf16(kKey), std::string(peers::kHttp) + c.location, ""}));
  // The local peer answers at once: the status is read before its verdict can be shown.
  Click(IndexNowDialog::kIdVerify);
  EXPECT_NE(Status().find(L"正在验证"), std::wstring::npos) << GbkFromUtf16(Status());
  ASSERT_TRUE(WaitForVerdict());
  const std::wstring status = Status();
  EXPECT_EQ(status.rfind(L"密钥文件正确", 0) == 0, c.holds) << GbkFromUtf16(status);
  EXPECT_NE(status.find(c.said), std::wstring::npos) << GbkFromUtf16(status);
  EXPECT_NE(status.find(L"按密钥文件地址验证"), std::wstring::npos) << GbkFromUtf16(status);
  EXPECT_TRUE(peers::Lookup(c.location).found) << "the peer saw no request for " << c.location;
}

INSTANTIATE_TEST_SUITE_P(
    Peers, IndexNowVerify,
    testing::Values(
        VerifyCase{"TheKeyAndALineEnd", "/bytes?hex=" + Hex("a1B2-c3D4e5F6g7H8i9J0\r\n"), true, L"密钥文件正确"},
        VerifyCase{"AMarkAndTheKey", "/bytes?hex=" + Hex("\xEF\xBB\xBF" "a1B2-c3D4e5F6g7H8i9J0"), true, L"密钥文件正确"},
        VerifyCase{"AnotherKey", "/bytes?hex=" + Hex("0000000000000000\n"), false, L"与密钥不符"},
        VerifyCase{"Empty", "/bytes?hex=", false, L"是空的"},
        VerifyCase{"NotFound", "/status/404", false, L"未能取得密钥文件"}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.name); });

// Without a key location the key file is the one at the root of the list's first URL's
// host, and the status names that address and why it was chosen.
TEST_F(IndexNowDialogCase, WithoutALocationTheListsFirstHostIsAsked) {
  const std::string page = std::string(peers::kHttp) + "/news/1.html";
  ASSERT_NO_FATAL_FAILURE(OpenDialog({GbkFromUtf16(kKey), "", ""}, page, "https://sitemap.quenlo.test/map.xml"));
  Press(IndexNowDialog::kIdVerify);
  ASSERT_TRUE(WaitForVerdict());
  const std::wstring address = Wide(peers::kHttp) + L"/" + kKey + L".txt";
  EXPECT_NE(Status().find(address), std::wstring::npos) << GbkFromUtf16(Status());
  EXPECT_NE(Status().find(L"列表第一个网址"), std::wstring::npos) << GbkFromUtf16(Status());
  EXPECT_TRUE(peers::Lookup("/" + GbkFromUtf16(kKey) + ".txt").found);
}

// A close while the fetch waits on a server that answers late ends the check: the
// dialog goes at once and its thread is joined, the late answer shown nowhere.
TEST_F(IndexNowDialogCase, ClosingDuringAFetchEndsIt) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog({GbkFromUtf16(kKey), std::string(peers::kSilent) + "/key.txt", ""}));
  Press(IndexNowDialog::kIdVerify);
  EXPECT_TRUE(dialog_->Verifying());
  EXPECT_FALSE(::IsWindowEnabled(Item(IndexNowDialog::kIdVerify)));
  Press(IDCANCEL);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(dialog_->Verifying());
  EXPECT_FALSE(dialog_->kept());
}

// Run is modal: the owner takes no input until the dialog ends; Enter in a box is 确定,
// and the values come back trimmed, the owner enabled again.
TEST_F(IndexNowDialogCase, RunIsModalAndEnterKeepsTheValues) {
  dialog_ = std::make_unique<IndexNowDialog>(IndexNowDialogInput{{}, {}, {}, &FetchKeyFile});
  std::atomic<bool> ownerWasDisabled{false};
  const HWND owner = Main();
  testsupport::WindowWatcher watcher(IndexNowDialog::kClassName, [&](HWND dialog) {
    ownerWasDisabled = !::IsWindowEnabled(owner);
    const HWND key = ::GetDlgItem(dialog, IndexNowDialog::kIdKeyEdit);
    const std::wstring typed = std::wstring(L" ") + kKey;
    ::SendMessageW(key, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    ::PostMessageW(key, WM_KEYDOWN, VK_RETURN, 0);
  });
  const std::optional<IndexNowFields> kept = dialog_->Run(owner);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(::IsWindowEnabled(owner));
  EXPECT_EQ(dialog_->hwnd(), nullptr);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->key, GbkFromUtf16(kKey));
  EXPECT_EQ(kept->keyLocation, "");
  EXPECT_EQ(kept->url, "https://api.indexnow.org/indexnow");
}

}  // namespace
