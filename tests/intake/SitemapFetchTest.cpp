// The fetch button against real local servers (HTTP on 18100, HTTPS on 18101): the rows
// it makes, the boxes it shows, the setting it writes, what it sends, and the start
// button kept off while it runs.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/Encoding.h"
#include "base/Files.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "harness/MessageBoxWatcher.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "intake/IntakeWindow.h"
#include "intake/SitemapFetchDocument.h"
#include "ui/UrlList.h"

namespace {

using intaketest::FetchOutcome;
using intaketest::IntakeWindow;
using intaketest::RunFetch;
using testsupport::Gbk;

const std::string kHttp = "http://sitemap.quenlo.test:18100";
const std::string kHttps = "https://sitemap.quenlo.test:18101";
const std::string kSite = "http://site.quenlo.test";

TextArray GbkRows(std::initializer_list<const char8_t*> utf8) {
  TextArray rows;
  for (const char8_t* r : utf8) rows.push_back(Gbk(r));
  return rows;
}

struct DocumentCase {
  const char* name;
  std::string address;
  TextArray rows;
};

class SitemapFetch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.ok()); }
  [[nodiscard]] TextArray Rows() const { return window.Rows(); }
  UrlList& List() { return window.window().rows(); }
  IntakeWindow window;
};

// Documents that hold locations: the rows in order, one plain count box, the address stored.
TEST_F(SitemapFetch, DocumentsGiveTheirLocations) {
  const DocumentCase cases[] = {
      {"three entries", kHttp + "/three.xml", {kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}},
      {"over HTTPS", kHttps + "/three.xml", {kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}},
      // A line break inside a location stays in its one row, percent-encoded.
      {"location across lines", kHttp + "/multiline.xml", {kSite + "/a%0A      b.html"}},
      {"upper and mixed case tags", kHttp + "/upper.xml", {kSite + "/U1", kSite + "/U2"}},
      {"entities and CDATA", kHttp + "/entity.xml",
       GbkRows({u8"http://site.quenlo.test/a?x=1&y=2", u8"http://site.quenlo.test/<>\"'",
                u8"http://site.quenlo.test/中文", u8"http://site.quenlo.test/c?p=1&q=2",
                u8"http://site.quenlo.test/d", u8"http://site.quenlo.test/&unknown;&amp"})},
      {"empty locations skipped", kHttp + "/empty-loc.xml", {kSite + "/kept.html"}},
      {"unclosed location runs to the next close", kHttp + "/unclosed.xml",
       {kSite + "/1</url>%0A<url><loc>" + kSite + "/2"}},
      {"truncated mid-tag", kHttp + "/truncated.xml", {kSite + "/1"}},
      {"zero byte ends the document", kHttp + "/zero.xml", {kSite + "/before.html"}},
      {"fragment cut off", kHttp + "/three.xml#part", {kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}},
      {"redirect", kHttp + "/redirect.xml", {kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}},
      {"redirect to HTTPS", kHttp + "/redirect-https.xml", {kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}},
      {"UTF-8 with mark and Chinese", kHttp + "/utf8bom.xml",
       GbkRows({u8"http://site.quenlo.test/中文/页面.html", u8"http://site.quenlo.test/smile-%F0%9F%98%80"})},
      {"UTF-8 declared", kHttp + "/utf8.xml", GbkRows({u8"http://site.quenlo.test/中文.html"})},
      {"UTF-16 little-endian", kHttp + "/utf16le.xml",
       GbkRows({u8"http://site.quenlo.test/中文-le", u8"http://site.quenlo.test/2-le"})},
      {"UTF-16 big-endian", kHttp + "/utf16be.xml", GbkRows({u8"http://site.quenlo.test/中文-be"})},
      {"GBK declared", kHttp + "/gbk.xml", GbkRows({u8"http://site.quenlo.test/中文"})},
      {"gzip file", kHttp + "/sitemap.xml.gz", {kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}},
      {"gzip body without the name", kHttps + "/gzip-body", {kSite + "/gz-1", kSite + "/gz-2"}},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.name);
    List().Clear();
    List().InsertRow(1, "old row");
    const FetchOutcome outcome = RunFetch(window, c.address);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(Rows(), c.rows);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].caption, L"信息：");
    EXPECT_EQ(outcome.boxes[0].text, L"成功匹配:" + std::to_wstring(c.rows.size()) + L"条");
    EXPECT_FALSE(outcome.boxes[0].hasErrorIcon);
    EXPECT_EQ(ReadSetting(kKeyXmlUrl), c.address);
  }
}

TEST_F(SitemapFetch, MatchesOfTheLastSearchAreKept) {
  ASSERT_TRUE(RunFetch(window, kHttp + "/three.xml").finished);
  const auto& matches = window.matches();
  ASSERT_EQ(matches.size(), 3u);
  for (const SitemapMatch& m : matches) {
    EXPECT_TRUE(m.whole.matched);
    EXPECT_TRUE(m.location.matched);
    EXPECT_EQ(m.whole.length, m.location.length + 11);  // <loc> and </loc>
    EXPECT_EQ(m.location.offset, m.whole.offset + 5);
    EXPECT_EQ(m.location.length, static_cast<int>((kSite + "/1.html").size()));
  }
  EXPECT_LT(matches[0].whole.offset, matches[1].whole.offset);
  ASSERT_TRUE(RunFetch(window, kHttp + "/html").finished);
  EXPECT_TRUE(window.matches().empty());
}

struct FailureCase {
  const char* name;
  std::string address;
  std::wstring firstBox;  // the error box; the count box with 0 follows
  bool prefixOnly;
};

// A fetch that fails names its cause; a document without locations blames the match.
TEST_F(SitemapFetch, FailuresSayWhatHappened) {
  const FailureCase cases[] = {
      {"empty box", "", L"获取sitemap失败：地址为空", false},
      {"no scheme", "sitemap.quenlo.test/three.xml", L"获取sitemap失败：地址无法解析", false},
      {"other scheme", "ftp://sitemap.quenlo.test/three.xml", L"获取sitemap失败：只能获取 http 或 https 地址", false},
      {"not found", kHttp + "/missing.xml", L"获取sitemap失败：HTTP 404", false},
      {"server error over HTTPS", kHttps + "/server-error.xml", L"获取sitemap失败：HTTP 500", false},
      {"refused connection", "http://127.0.0.1:18199/sitemap.xml", L"获取sitemap失败：", true},
      {"untrusted certificate", "https://sitemap.quenlo.test:18102/three.xml", L"获取sitemap失败：", true},
      {"broken gzip", kHttp + "/broken.xml.gz", L"获取sitemap失败：gzip 数据无法解压", false},
      // Each of these holds whole locations in the part that came: none of them is a row.
      {"cut mid-body", kHttp + "/cut.xml", L"获取sitemap失败：下载不完整：收到 200 字节，应为 1000 字节", false},
      {"closed before its length", kHttp + "/ends-early.xml", L"获取sitemap失败：下载不完整：收到 200 字节，应为 1000 字节",
       false},
      {"gzip cut mid-body over HTTPS", kHttps + "/cut.xml.gz",
       L"获取sitemap失败：下载不完整：收到 200 字节，应为 1000 字节", false},
      {"gzip file that ends early", kHttp + "/truncated.xml.gz", L"获取sitemap失败：gzip 数据无法解压", false},
      {"HTML page without locations", kHttp + "/html", L"匹配失败，请检检查正则语句是否有误，数量：0", false},
      // Past the sitemap protocol's 50 MB: refused unread when its length says so, and
      // read no further than the limit when it comes without one.
      {"a byte past 50 MB, its length told", kHttp + "/past-limit.xml", L"获取sitemap失败：sitemap 超过 50 MB", false},
      {"a byte past 50 MB, without its length", kHttp + "/past-limit.xml?chunked=1",
       L"获取sitemap失败：sitemap 超过 50 MB", false},
      {"gzip inflating a byte past 50 MB", kHttp + "/past-limit.xml.gz", L"获取sitemap失败：sitemap 超过 50 MB", false},
      {"200 MB", kHttp + "/huge-unclosed.xml", L"获取sitemap失败：sitemap 超过 50 MB", false},
      {"empty document", kHttp + "/empty", L"匹配失败，请检检查正则语句是否有误，数量：0", false},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    List().Clear();
    List().InsertRow(1, "old row");
    WriteSetting(kKeyXmlUrl, "before");
    const FetchOutcome outcome = RunFetch(window, c.address);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(List().RowCount(), 0);
    ASSERT_EQ(outcome.boxes.size(), 2u);
    EXPECT_EQ(outcome.boxes[0].caption, L"信息：");
    if (c.prefixOnly) {
      EXPECT_EQ(outcome.boxes[0].text.rfind(c.firstBox, 0), 0u) << testsupport::Utf8(GbkFromUtf16(outcome.boxes[0].text));
      EXPECT_GT(outcome.boxes[0].text.size(), c.firstBox.size());
    } else {
      EXPECT_EQ(outcome.boxes[0].text, c.firstBox);
    }
    EXPECT_TRUE(outcome.boxes[0].hasErrorIcon);
    EXPECT_EQ(outcome.boxes[1].caption, L"信息：");
    EXPECT_EQ(outcome.boxes[1].text, L"成功匹配:0条");
    EXPECT_FALSE(outcome.boxes[1].hasErrorIcon);
    EXPECT_EQ(ReadSetting(kKeyXmlUrl), c.address);
  }
}

TEST_F(SitemapFetch, RefusedConnectionNamesTheWinInetError) {
  const FetchOutcome outcome = RunFetch(window, "http://127.0.0.1:18199/sitemap.xml");
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.boxes.size(), 2u);
  // ERROR_INTERNET_CANNOT_CONNECT
  EXPECT_NE(outcome.boxes[0].text.find(L"12029"), std::wstring::npos)
      << testsupport::Utf8(GbkFromUtf16(outcome.boxes[0].text));
}

TEST_F(SitemapFetch, IndexIsFollowedOneLevel) {
  const FetchOutcome outcome = RunFetch(window, kHttp + "/index.xml");
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(Rows(), (TextArray{kSite + "/a1", kSite + "/a2", kSite + "/b1"}));
  ASSERT_EQ(outcome.boxes.size(), 1u);
  EXPECT_EQ(outcome.boxes[0].text, L"成功匹配:3条\r\n以下 1 个子sitemap获取失败，已跳过：\r\n"
                                   L"http://sitemap.quenlo.test:18100/missing.xml（HTTP 404）");
}

// Children past the sitemap protocol's 50 MB (one inflating past it, one plain) are
// skipped with the limit as their cause; the child that is fine gives its rows.
TEST_F(SitemapFetch, IndexChildrenPastTheLimitAreSkipped) {
  const FetchOutcome outcome = RunFetch(window, kHttp + "/past-limit-index.xml", 120000);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(Rows(), (TextArray{kSite + "/a1", kSite + "/a2"}));
  ASSERT_EQ(outcome.boxes.size(), 1u);
  EXPECT_EQ(outcome.boxes[0].text, L"成功匹配:2条\r\n以下 2 个子sitemap获取失败，已跳过：\r\n"
                                   L"http://sitemap.quenlo.test:18100/past-limit.xml.gz（sitemap 超过 50 MB）\r\n"
                                   L"http://sitemap.quenlo.test:18100/past-limit.xml（sitemap 超过 50 MB）");
}

// Children cut mid-body, plain and gzip, are skipped whole: no row comes from the part
// that arrived, and the box names each with its cause.
TEST_F(SitemapFetch, IndexChildrenCutShortAreSkipped) {
  const FetchOutcome outcome = RunFetch(window, kHttp + "/cut-index.xml");
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(Rows(), (TextArray{kSite + "/a1", kSite + "/a2"}));
  ASSERT_EQ(outcome.boxes.size(), 1u);
  EXPECT_EQ(outcome.boxes[0].text, L"成功匹配:2条\r\n以下 2 个子sitemap获取失败，已跳过：\r\n"
                                   L"http://sitemap.quenlo.test:18100/cut-child.xml（下载不完整：收到 200 字节，应为 1000 字节）\r\n"
                                   L"http://sitemap.quenlo.test:18100/cut-child.xml.gz（下载不完整：收到 200 字节，应为 1000 字节）");
}

TEST_F(SitemapFetch, IndexNamingItselfEndsAfterOneLevel) {
  const FetchOutcome outcome = RunFetch(window, kHttps + "/self-index.xml");
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(List().RowCount(), 0);
  ASSERT_EQ(outcome.boxes.size(), 2u);
  EXPECT_EQ(outcome.boxes[0].text, L"匹配失败，请检检查正则语句是否有误，数量：0");
  EXPECT_EQ(outcome.boxes[1].text, L"成功匹配:0条\r\n以下 1 个子sitemap获取失败，已跳过：\r\n"
                                   L"https://sitemap.quenlo.test:18101/self-index.xml（又是一个sitemap索引，不再继续获取）");
}

// What goes over the wire: a plain HTTP/1.1 GET without the fragment, with the agent.
TEST_F(SitemapFetch, RequestIsAPlainGetWithoutTheFragment) {
  ASSERT_TRUE(RunFetch(window, kHttp + "/three.xml?probe=fragment#section-2").finished);
  Text failure;
  const ByteBlock log = FetchDocument(kHttp + "/requests", &failure);
  ASSERT_EQ(failure, "");
  const std::string json(log.begin(), log.end());
  const std::size_t at = json.find("\"url\":\"/three.xml?probe=fragment\"");
  ASSERT_NE(at, std::string::npos) << json;
  const std::string entry = json.substr(json.rfind('{', at), json.find('}', at) - json.rfind('{', at));
  EXPECT_NE(entry.find("\"method\":\"GET\""), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"httpVersion\":\"1.1\""), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"User-Agent\",\"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\""), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\"Host\",\"sitemap.quenlo.test:18100\""), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"Accept\","), std::string::npos) << entry;
  EXPECT_EQ(entry.find("section-2"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"body\":\"\""), std::string::npos) << entry;
}

// A three-second download: the handler returns at once, the window keeps answering,
// the fetch button is the cancel with the progress until the result is in, the start
// button is off, and Enter in the box meanwhile starts no second fetch.
TEST_F(SitemapFetch, SlowServerLeavesTheWindowResponsive) {
  List().Clear();
  List().InsertRow(1, "old row");
  intaketest::BoxWatcher watcher;
  window.window().SetSitemapAddressText(kHttp + "/slow.xml");
  const HWND button = ::FindWindowExW(window.window().hwnd(), nullptr, L"Button", L"获取数据");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(::IsWindowEnabled(button));
  const HWND start = ::FindWindowExW(window.window().hwnd(), nullptr, L"Button", L"启动");
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(::IsWindowEnabled(start));
  ::SendMessageW(button, BM_CLICK, 0, 0);  // the press itself, as the user makes it
  ASSERT_TRUE(window.fetch().InProgress());
  EXPECT_TRUE(::IsWindowEnabled(button));
  EXPECT_EQ(testsupport::WindowTextOf(button), L"取消 0/1");
  // The fetch will replace the list: no batch may start over it meanwhile.
  EXPECT_FALSE(::IsWindowEnabled(start));
  window.fetch().PressFromBox();  // Enter in the box meanwhile starts nothing and cancels nothing
  EXPECT_EQ(window.fetch().FetchesRunning(), 1);

  std::atomic<int> answered{0}, asked{0};
  std::thread prober([&] {
    while (asked < 10) {
      DWORD_PTR result = 0;
      ++asked;
      if (::SendMessageTimeoutW(window.window().hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result)) ++answered;
      ::Sleep(100);
    }
  });
  bool sawInProgressAfterProbes = false;
  const DWORD began = ::GetTickCount();
  while (window.fetch().InProgress() && ::GetTickCount() - began < 30000) {
    ProcessPendingMessages();
    if (asked >= 10) sawInProgressAfterProbes = true;
    ::Sleep(2);
  }
  prober.join();
  EXPECT_EQ(answered.load(), 10);
  EXPECT_TRUE(sawInProgressAfterProbes);  // every probe was answered while the download ran
  ASSERT_FALSE(window.fetch().InProgress());
  TextArray expected;
  for (int i = 0; i < 10; ++i) expected.push_back(kSite + "/slow-" + std::to_string(i));
  EXPECT_EQ(Rows(), expected);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, L"成功匹配:10条");
  EXPECT_TRUE(::IsWindowEnabled(button));
  EXPECT_EQ(testsupport::WindowTextOf(button), L"获取数据");
  EXPECT_TRUE(::IsWindowEnabled(start));
}

// 45 MB (within the limit) with an opening tag that never closes: no hang, and the
// plain no-match result.
TEST_F(SitemapFetch, HugeDocumentWithoutACloseEndsCleanly) {
  const FetchOutcome outcome = RunFetch(window, kHttp + "/huge-unclosed.xml?mb=45", 120000);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(List().RowCount(), 0);
  ASSERT_EQ(outcome.boxes.size(), 2u);
  EXPECT_EQ(outcome.boxes[0].text, L"匹配失败，请检检查正则语句是否有误，数量：0");
  EXPECT_EQ(outcome.boxes[1].text, L"成功匹配:0条");
}

// The real program: the address typed into its box, its fetch button pressed, the
// count box answered, the rows in its list view, the address in its settings file.
TEST(SitemapFetchProgram, ButtonFillsTheListAndStoresTheAddress) {
  testsupport::TempDir dir(L"程序获取");
  testsupport::RunningProgram program(dir.path());
  ASSERT_TRUE(program.started());
  const HWND main = program.WaitForWindow();
  ASSERT_NE(main, nullptr);
  const auto edits = testsupport::ChildrenOfClass(main, L"Edit");
  ASSERT_GE(edits.size(), 2u);
  const std::wstring address = L"https://sitemap.quenlo.test:18101/three.xml";
  ::SendMessageW(edits[1], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
  const HWND button = ::FindWindowExW(main, nullptr, L"Button", L"获取数据");
  ASSERT_NE(button, nullptr);
  testsupport::MessageBoxWatcher watcher(program.processId());
  ::PostMessageW(button, BM_CLICK, 0, 0);
  ASSERT_TRUE(watcher.WaitFor(1, 30000));
  EXPECT_EQ(watcher.Seen()[0].caption, L"信息：");
  EXPECT_EQ(watcher.Seen()[0].text, L"成功匹配:3条");
  // The setting is written right after the box; wait until the button is back.
  for (int i = 0; i < 500 && !::IsWindowEnabled(button); ++i) ::Sleep(10);
  EXPECT_TRUE(::IsWindowEnabled(button));
  const HWND list = ::FindWindowExW(main, nullptr, L"SysListView32", nullptr);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  ASSERT_TRUE(program.CloseAndWait());
  const std::string ini = testsupport::ReadBytes(dir.File(L"mip_push.ini"));
  EXPECT_NE(ini.find("xmlurl=https://sitemap.quenlo.test:18101/three.xml"), std::string::npos) << ini;
}

}  // namespace
