// The fetch button's progress and cancel on the real window against the sitemap
// server, whose gate holds an index's children until the test releases them: the
// caption counts the documents as the children become known and come in; a press
// while they are held cancels: the list, the setting and the boxes stay as they were,
// and once the cancelled fetch's thread has ended no request beyond those in flight
// was made. Also a drop of sitemap files read as a fetch, merged with text files.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

#include "base/Encoding.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "intake/DroppedFiles.h"
#include "intake/IntakeWindow.h"
#include "intake/SitemapFetchDocument.h"
#include "ui/UiThread_win.h"

namespace {

using intaketest::BoxWatcher;
using intaketest::IntakeWindow;

const std::string kHttp = "http://sitemap.quenlo.test:18100";
const std::string kSite = "http://site.quenlo.test";

nlohmann::json GetJson(const std::string& address) {
  Text failure;
  const ByteBlock body = FetchDocument(address, &failure);
  EXPECT_EQ(failure, "") << address;
  return nlohmann::json::parse(std::string(body.begin(), body.end()), nullptr, false);
}

// Every text the button was given, in order, as the button itself saw it.
class CaptionRecorder {
 public:
  explicit CaptionRecorder(HWND button) : button_(button) {
    ::SetWindowSubclass(button_, &Proc, kId, reinterpret_cast<DWORD_PTR>(this));
  }
  ~CaptionRecorder() { ::RemoveWindowSubclass(button_, &Proc, kId); }
  CaptionRecorder(const CaptionRecorder&) = delete;
  CaptionRecorder& operator=(const CaptionRecorder&) = delete;
  [[nodiscard]] const std::vector<std::wstring>& texts() const { return texts_; }

 private:
  static constexpr UINT_PTR kId = 0xCA9;
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (msg == WM_SETTEXT) reinterpret_cast<CaptionRecorder*>(data)->texts_.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
    return ::DefSubclassProc(w, msg, wParam, lParam);
  }
  HWND button_;
  std::vector<std::wstring> texts_;
};

// Handles messages until done() holds; false after the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    ProcessPendingMessages();
  }
  return true;
}

// A gate of its own for each run: a gate once released answers at once.
std::string GateKey(const char* name) { return std::string(name) + "-" + std::to_string(::GetTickCount()); }

// "取消 d/t" read back as its two numbers; false for any other text.
bool ParseCancel(const std::wstring& text, int& done, int& total) {
  return std::swscanf(text.c_str(), L"取消 %d/%d", &done, &total) == 2 &&
         text == L"取消 " + std::to_wstring(done) + L"/" + std::to_wstring(total);
}

class FetchCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.ok());
    List().Clear();
    List().InsertRow(0, "old row");
    WriteSetting(kKeyXmlUrl, "before");
  }
  UrlList& List() { return window.window().rows(); }
  HWND Button() { return ::GetDlgItem(window.window().hwnd(), MainWindow::kIdFetchButton); }
  HWND Start() { return ::GetDlgItem(window.window().hwnd(), MainWindow::kIdStartButton); }
  std::wstring Caption() { return testsupport::WindowTextOf(Button()); }
  // The gate's count of children waiting for their release.
  int Held(const std::string& key) { return GetJson(kHttp + "/gate/" + key + "/state").value("held", -1); }
  int ChildrenAsked(const std::string& key) {
    return static_cast<int>(GetJson(kHttp + "/gate/" + key + "/state")["children"].size());
  }
  void Release(const std::string& key) { (void)FetchDocument(kHttp + "/gate/" + key + "/release"); }

  IntakeWindow window;
};

TEST_F(FetchCaption, CaptionCountsTheIndexAndItsChildren) {
  const std::string key = GateKey("caption");
  BoxWatcher boxes;
  CaptionRecorder captions(Button());
  window.window().SetSitemapAddressText(kHttp + "/gate/" + key + "/index.xml?children=6");
  ::SendMessageW(Button(), BM_CLICK, 0, 0);
  EXPECT_EQ(Caption(), L"取消 0/1");
  // The index is in and names six children; four of them wait at the gate.
  ASSERT_TRUE(PumpUntil([&] { return Caption() == L"取消 1/7" && Held(key) == 4; })) << testsupport::Utf8(GbkFromUtf16(Caption()));
  EXPECT_TRUE(window.fetch().InProgress());
  EXPECT_TRUE(::IsWindowEnabled(Button()));
  EXPECT_FALSE(::IsWindowEnabled(Start()));
  Release(key);
  ASSERT_TRUE(PumpUntil([&] { return !window.fetch().InProgress(); }));

  EXPECT_EQ(Caption(), L"获取数据");
  EXPECT_TRUE(::IsWindowEnabled(Start()));
  TextArray expected;
  for (int i = 0; i < 6; ++i) {
    for (const char* half : {"a", "b"}) expected.push_back(kSite + "/gate/" + key + "/child-" + std::to_string(i) + "-" + half);
  }
  EXPECT_EQ(window.Rows(), expected);
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, L"成功匹配:12条");
  // Every caption between the first and the last counted on, never back.
  const std::vector<std::wstring>& seen = captions.texts();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), L"取消 0/1");
  EXPECT_EQ(seen.back(), L"获取数据");
  int lastDone = 0, lastTotal = 1;
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
    int done = 0, total = 0;
    ASSERT_TRUE(ParseCancel(seen[i], done, total)) << testsupport::Utf8(GbkFromUtf16(seen[i]));
    EXPECT_GE(done, lastDone);
    EXPECT_GE(total, lastTotal);
    EXPECT_LE(done, total);
    EXPECT_LE(total, 7);
    lastDone = done;
    lastTotal = total;
  }
  EXPECT_EQ(ReadSetting(kKeyXmlUrl), kHttp + "/gate/" + key + "/index.xml?children=6");
}

TEST_F(FetchCaption, CancelMidIndexLeavesEverythingAndAsksNoMore) {
  const std::string key = GateKey("cancel-mid");
  BoxWatcher boxes;
  window.window().SetSitemapAddressText(kHttp + "/gate/" + key + "/index.xml?children=8");
  ::SendMessageW(Button(), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Caption() == L"取消 1/9" && Held(key) == 4; }));

  ::SendMessageW(Button(), BM_CLICK, 0, 0);  // the cancel
  EXPECT_FALSE(window.fetch().InProgress());
  EXPECT_EQ(Caption(), L"获取数据");
  EXPECT_TRUE(::IsWindowEnabled(Button()));
  EXPECT_TRUE(::IsWindowEnabled(Start()));
  EXPECT_EQ(window.Rows(), TextArray{"old row"});

  // The four in flight are answered now; the cancelled fetch asks for no other child.
  Release(key);
  ASSERT_TRUE(PumpUntil([&] { return window.fetch().FetchesRunning() == 0; }));
  // Its result was queued before its thread ended: a closure queued now runs after it.
  bool later = false;
  ASSERT_TRUE(PostToUiThread([&] { later = true; }));
  ASSERT_TRUE(PumpUntil([&] { return later; }));
  EXPECT_EQ(ChildrenAsked(key), 4);
  EXPECT_TRUE(boxes.Seen().empty());
  EXPECT_EQ(window.Rows(), TextArray{"old row"});
  EXPECT_EQ(ReadSetting(kKeyXmlUrl), "before");
  EXPECT_EQ(Caption(), L"获取数据");
}

// A fetch again after a cancel whose requests are still held: it runs on its own and
// fills the list; the held one, released later, changes nothing.
TEST_F(FetchCaption, FetchAgainWhileACancelledOneWindsDown) {
  const std::string key = GateKey("again");
  BoxWatcher boxes;
  window.window().SetSitemapAddressText(kHttp + "/gate/" + key + "/index.xml?children=8");
  ::SendMessageW(Button(), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Held(key) == 4; }));
  ::SendMessageW(Button(), BM_CLICK, 0, 0);
  window.window().SetSitemapAddressText(kHttp + "/three.xml");
  ::SendMessageW(Button(), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !window.fetch().InProgress(); }));
  EXPECT_EQ(window.Rows(), (TextArray{kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}));
  Release(key);
  ASSERT_TRUE(PumpUntil([&] { return window.fetch().FetchesRunning() == 0; }));
  bool later = false;
  ASSERT_TRUE(PostToUiThread([&] { later = true; }));
  ASSERT_TRUE(PumpUntil([&] { return later; }));
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, L"成功匹配:3条");
  EXPECT_EQ(window.Rows().size(), 3u);
  EXPECT_EQ(ReadSetting(kKeyXmlUrl), kHttp + "/three.xml");
}

// Several files at once: each in the drop's order, a sitemap's locations (its index's
// children fetched), a text file's lines; a sitemap file that cannot be read is named
// and skipped; the progress counts the documents of every file.
TEST(DroppedFiles, SitemapsAndTextFilesInTheDropsOrder) {
  testsupport::TempDir dir(L"拖入sitemap");
  const std::wstring text = dir.File(L"urls.txt");
  const std::wstring index = dir.File(L"index.xml");
  const std::wstring urlset = dir.File(L"sitemap.xml");
  const std::wstring broken = dir.File(L"broken.xml.gz");
  ASSERT_TRUE(testsupport::WriteBytes(text, "http://t/1\r\n\r\n  http://t/2\r\n"));
  ASSERT_TRUE(testsupport::WriteBytes(
      index, "<?xml version=\"1.0\"?>\n<sitemapindex><sitemap><loc>" + kHttp + "/child-a.xml</loc></sitemap><sitemap><loc>" +
                 kHttp + "/missing.xml</loc></sitemap><sitemap><loc>" + kHttp + "/child-b.xml.gz</loc></sitemap></sitemapindex>"));
  ASSERT_TRUE(testsupport::WriteBytes(urlset, "<urlset><url><loc>http://u/1</loc></url></urlset>"));
  ASSERT_TRUE(testsupport::WriteBytes(broken, std::string("\x1F\x8B\x08\x00\x01\x02\x03", 7)));
  EXPECT_FALSE(DropHoldsSitemap({text}));
  EXPECT_TRUE(DropHoldsSitemap({text, broken}));  // gzip that cannot be inflated goes the sitemap way

  std::vector<FetchProgress> seen;
  FetchControl control;
  control.progress = [&](const FetchProgress& p) { seen.push_back(p); };  // calls never overlap
  const FetchedSitemap h = FetchDroppedDocuments({text, index, broken, urlset}, control);
  EXPECT_EQ(h.fetchFailure, "");
  EXPECT_EQ(h.rows.ToTextArray(),
            (TextArray{"http://t/1", "http://t/2", kSite + "/a1", kSite + "/a2", kSite + "/b1", "http://u/1"}));
  ASSERT_EQ(h.skippedChildren.size(), 2u);
  EXPECT_EQ(h.skippedChildren[0].address, kHttp + "/missing.xml");
  EXPECT_EQ(h.skippedChildren[0].cause, "HTTP 404");
  EXPECT_EQ(h.skippedChildren[1].address, "broken.xml.gz");
  EXPECT_EQ(h.skippedChildren[1].cause, "gzip 数据无法解压");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().done, 0u);
  EXPECT_EQ(seen.front().total, 3u);  // one document for each sitemap file, to begin with
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].done, seen[i - 1].done);
    EXPECT_GE(seen[i].total, seen[i - 1].total);
  }
  EXPECT_EQ(seen.back().done, 6u);  // three files and the index's three children
  EXPECT_EQ(seen.back().total, 6u);

  // One file alone fails as a fetch does.
  const FetchedSitemap one = FetchDroppedDocuments({broken});
  EXPECT_EQ(one.fetchFailure, "gzip 数据无法解压");
  EXPECT_TRUE(one.rows.empty());
}

// A dropped sitemap file past the sitemap protocol's 50 MB is read no further than the
// limit and refused: alone, it fails as a fetch does; beside another file it is named
// as skipped, and the other gives its rows.
TEST(DroppedFiles, SitemapFilesPastTheLimitAreRefused) {
  testsupport::TempDir dir(L"拖入过大sitemap");
  const std::wstring plain = dir.File(L"huge.xml");
  const std::wstring small = dir.File(L"small.xml");
  std::string huge = "<?xml version=\"1.0\"?>\n<urlset><url><loc>http://u/huge</loc></url></urlset>";
  huge.resize(kSitemapMaxBytes + 1, ' ');
  ASSERT_TRUE(testsupport::WriteBytes(plain, huge));
  ASSERT_TRUE(testsupport::WriteBytes(small, "<urlset><url><loc>http://u/1</loc></url></urlset>"));
  const FetchedSitemap alone = FetchDroppedDocuments({plain});
  EXPECT_EQ(testsupport::Utf8(alone.fetchFailure), testsupport::Utf8("sitemap 超过 50 MB"));
  EXPECT_TRUE(alone.rows.empty());
  const FetchedSitemap both = FetchDroppedDocuments({plain, small});
  EXPECT_EQ(both.fetchFailure, "");
  EXPECT_EQ(both.rows.ToTextArray(), TextArray{"http://u/1"});
  ASSERT_EQ(both.skippedChildren.size(), 1u);
  EXPECT_EQ(both.skippedChildren[0].address, "huge.xml");
  EXPECT_EQ(testsupport::Utf8(both.skippedChildren[0].cause), testsupport::Utf8("sitemap 超过 50 MB"));
}

}  // namespace
