// The real program's ways of filling its list, driven from outside against the peers and
// the intake tests' sitemap server: a paste of the clipboard's text (and its refusal
// during a batch), dropped sitemap files (plain, gzip, an index whose children come
// over the network, an XML file that is no sitemap), a site's address found through
// robots.txt, and a fetch's caption and cancel while an index's children are held.
// A box the program did not show is proved absent by a later one: the help button's.
#include <nlohmann/json.hpp>

#include "SubmissionFixture.h"
#include "base/Encoding.h"
#include "harness/Clipboard.h"
#include "intake/SitemapFetchDocument.h"
#include "ui/ResultsMenu_win.h"

namespace {

using namespace e2e;

// The intake tests' sitemap server: documents, held indexes (/gate/) and sites on ports
// of their own.
const std::string kSitemaps = "http://sitemap.quenlo.test:18100";
const std::wstring kSitemapsW = L"http://sitemap.quenlo.test:18100";
const std::wstring kSiteOfSitemaps = L"http://site.quenlo.test";  // the host their locations name

nlohmann::json GetJson(const std::string& address) {
  Text failure;
  const ByteBlock body = FetchDocument(address, &failure);
  EXPECT_EQ(failure, "") << address;
  return nlohmann::json::parse(std::string(body.begin(), body.end()), nullptr, false);
}

// A gate of its own for each run: a gate once released answers at once.
std::string GateKey(const char* name) { return std::string(name) + "-" + std::to_string(::GetTickCount()); }

class ListSources : public SubmissionE2e {
 protected:
  std::vector<std::wstring> Column0() {
    std::vector<std::wstring> rows;
    for (int i = 0; i < program_->RowCount(); ++i) rows.push_back(Cell(i, 0));
    return rows;
  }
  std::size_t Boxes() { return program_->MessagesSeen().size(); }
  // Waits for the box after these many; its text, or "<none>".
  std::wstring NextBox(std::size_t before) {
    if (!program_->WaitUntil([&] { return Boxes() > before; }, 30000)) return L"<none>";
    return program_->MessagesSeen()[before].text;
  }
  // Presses the help button and waits for its box: every box the program showed before
  // it is in MessagesSeen from then on. The boxes seen since before, without the help's.
  std::vector<std::wstring> BoxesUpToHelp(std::size_t before) {
    program_->PressHelp();
    std::vector<std::wstring> texts;
    if (!program_->WaitUntil([&] {
          const auto seen = program_->MessagesSeen();
          return !seen.empty() && seen.size() > before && seen.back().caption == L"使用说明！";
        }, 30000)) {
      texts.push_back(L"<no help box>");
      return texts;
    }
    const auto seen = program_->MessagesSeen();
    for (std::size_t i = before; i + 1 < seen.size(); ++i) texts.push_back(seen[i].text);
    return texts;
  }
  void Paste(const std::wstring& text) {
    testsupport::PutClipboardMarker(text.c_str());
    program_->ChooseMenuItem(ResultsMenu::kIdPasteUrls);
  }
  int GateHeld(const std::string& key) { return GetJson(kSitemaps + "/gate/" + key + "/state").value("held", -1); }
  int GateChildrenAsked(const std::string& key) {
    return static_cast<int>(GetJson(kSitemaps + "/gate/" + key + "/state")["children"].size());
  }
  void ReleaseGate(const std::string& key) { (void)FetchDocument(kSitemaps + "/gate/" + key + "/release"); }
  // Requests the sitemap server saw whose address holds the text.
  int RequestsFor(const std::string& part) {
    int n = 0;
    for (const auto& r : GetJson(kSitemaps + "/requests")) n += r.value("url", "").find(part) != std::string::npos;
    return n;
  }
  std::string XmlSetting() { return ReadSettingIn(dir_.path(), "xmlurl"); }
  // The close of a case that started no batch (so no endpoint was stored).
  void CloseWithoutABatch() {
    ASSERT_TRUE(program_->Close()) << "the program did not end after its window closed";
    EXPECT_EQ(program_->ExitCode(), 0u);
    EXPECT_EQ(Log(), initialLog_);
  }

  testsupport::TempDir files_{L"列表来源"};
};

// The clipboard's text replaces the list: one row per line, CR LF or LF, trimmed, blank
// lines left out, a character GBK lacks percent-encoded as in a dropped file; no box.
TEST_F(ListSources, PasteReplacesTheListWithTheClipboardsLines) {
  const testsupport::ClipboardLock clipboard;
  ASSERT_TRUE(clipboard.held());
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::size_t before = Boxes();
  Paste(L"http://site.quenlo.test:18201/中文/页面.html\r\n\r\n  http://site.quenlo.test:18201/b.html \t\r\n"
        L"http://site.quenlo.test:18201/한국.html\n\u3000\nhttp://site.quenlo.test:18201/last");
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->RowCount() == 4; }, 10000)) << program_->RowCount();
  EXPECT_EQ(Column0(), (std::vector<std::wstring>{L"http://site.quenlo.test:18201/中文/页面.html",
                                                  L"http://site.quenlo.test:18201/b.html",
                                                  L"http://site.quenlo.test:18201/%ED%95%9C%EA%B5%AD.html",
                                                  L"http://site.quenlo.test:18201/last"}));
  EXPECT_EQ(Cell(0, 1), L"");
  EXPECT_EQ(Cell(0, 2), L"");

  // LF alone, blank lines at both ends: the new rows replace the old.
  Paste(L"\n\nhttp://site.quenlo.test:18201/p/1.html\nhttp://site.quenlo.test:18201/p/2.html\n\n");
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->RowCount() == 2; }, 10000));
  EXPECT_EQ(Column0(), (std::vector<std::wstring>{L"http://site.quenlo.test:18201/p/1.html",
                                                  L"http://site.quenlo.test:18201/p/2.html"}));
  EXPECT_TRUE(BoxesUpToHelp(before).empty());

  // The pasted rows are the batch's.
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(2, 0, 0, 0, 0) + TodayOf(2));
  CloseAndCheck();
}

TEST_F(ListSources, PasteIsRefusedWhileABatchRuns) {
  const testsupport::ClipboardLock clipboard;
  ASSERT_TRUE(clipboard.held());
  // Row 0's push takes four seconds: the paste below comes while it is in flight.
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"delayMs\":4000,\"delayWhen\":\"/a/0\"}}"));
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1));
  const std::vector<std::string> rows = {Site("/a/0.html"), Site("/a/1.html"), Site("/a/2.html")};
  ASSERT_NO_FATAL_FAILURE(LoadList("paste-batch", rows));
  program_->PressStart();
  ASSERT_TRUE(program_->WaitUntil([&] { return peers_.Counts().push >= 1; }, 20000));
  const std::size_t before = Boxes();
  Paste(L"http://site.quenlo.test:18201/other.html\r\n");
  EXPECT_EQ(NextBox(before), L"正在提交，请先停止后再导入新的网址列表");
  ASSERT_TRUE(program_->WaitForBatchEnd(30000));
  ASSERT_EQ(program_->RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Cell(row, 0), WideOfUtf8(rows[static_cast<std::size_t>(row)])) << row;
    EXPECT_EQ(Cell(row, 2), L"提交成功") << row;
  }
  EXPECT_EQ(LastSummary(), SummaryOf(3, 0, 0, 0, 0) + TodayOf(3));
  CloseAndCheck();
}

// A sitemap saved on disk and dropped fills the list as a fetch of it would, with the
// same boxes; the sitemap box and its setting are left alone. An XML file that is no
// sitemap is read as lines, as any other file.
TEST_F(ListSources, DroppedSitemapFilesFillTheListAsAFetch) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::wstring plain = files_.File(L"sitemap.xml");
  ASSERT_TRUE(testsupport::WriteBytes(
      plain, U8(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                u8"  <url><loc>http://site.quenlo.test:18201/中文.html</loc></url>\n"
                u8"  <url><loc>http://site.quenlo.test:18201/a?x=1&amp;y=2</loc></url>\n</urlset>\n")));
  Text failure;
  const ByteBlock gzip = FetchDocument(kSitemaps + "/sitemap.xml.gz", &failure);
  ASSERT_EQ(failure, "");
  const std::wstring packed = files_.File(L"sitemap.xml.gz");
  ASSERT_TRUE(testsupport::WriteBytes(packed, std::string(gzip.begin(), gzip.end())));
  const std::wstring index = files_.File(L"sitemap-index.xml");
  ASSERT_TRUE(testsupport::WriteBytes(index, "<sitemapindex>\n<sitemap><loc>" + kSitemaps +
                                                 "/child-a.xml</loc></sitemap>\n<sitemap><loc>" + kSitemaps +
                                                 "/missing.xml</loc></sitemap>\n<sitemap><loc>" + kSitemaps +
                                                 "/child-b.xml.gz</loc></sitemap>\n</sitemapindex>\n"));
  const struct {
    const char* name;
    std::wstring file;
    std::vector<std::wstring> rows;
    std::wstring box;
  } cases[] = {
      {"plain", plain, {L"http://site.quenlo.test:18201/中文.html", L"http://site.quenlo.test:18201/a?x=1&y=2"},
       L"成功匹配:2条"},
      {"gzip", packed,
       {kSiteOfSitemaps + L"/1.html", kSiteOfSitemaps + L"/2.html", kSiteOfSitemaps + L"/3.html"},
       L"成功匹配:3条"},
      {"index with children", index,
       {kSiteOfSitemaps + L"/a1", kSiteOfSitemaps + L"/a2", kSiteOfSitemaps + L"/b1"},
       L"成功匹配:3条\r\n以下 1 个子sitemap获取失败，已跳过：\r\n" + kSitemapsW + L"/missing.xml（HTTP 404）"},
  };
  program_->SetSitemapAddress(L"typed by the user");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Boxes();
    ASSERT_TRUE(program_->DropFiles({c.file}));
    EXPECT_EQ(NextBox(before), c.box);
    ASSERT_TRUE(program_->WaitUntil([&] { return program_->FetchCaption() == L"获取数据" && program_->StartEnabled(); },
                                    10000));
    EXPECT_EQ(Column0(), c.rows);
  }
  EXPECT_EQ(XmlSetting(), "");

  // An RSS feed is XML but no sitemap: its lines are the rows, and no box shows.
  const std::wstring feed = files_.File(L"feed.xml");
  ASSERT_TRUE(testsupport::WriteBytes(feed, "<?xml version=\"1.0\"?>\r\n<rss>\r\n  <link>http://site.quenlo.test:18201/f</link>\r\n</rss>\r\n"));
  const std::size_t before = Boxes();
  ASSERT_TRUE(program_->DropFiles({feed}));
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->RowCount() == 4; }, 10000)) << program_->RowCount();
  EXPECT_EQ(Column0(), (std::vector<std::wstring>{L"<?xml version=\"1.0\"?>", L"<rss>",
                                                  L"<link>http://site.quenlo.test:18201/f</link>", L"</rss>"}));
  EXPECT_TRUE(BoxesUpToHelp(before).empty());
  ASSERT_NO_FATAL_FAILURE(CloseWithoutABatch());
  EXPECT_EQ(XmlSetting(), "");
}

// A dropped index runs as a fetch: the start button is off and the fetch button counts
// its children while they come in.
TEST_F(ListSources, ADroppedIndexRunsAsAFetch) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string key = GateKey("dropped-index");
  std::string doc = "<sitemapindex>";
  for (int i = 0; i < 4; ++i) doc += "<sitemap><loc>" + kSitemaps + "/gate/" + key + "/child-" + std::to_string(i) + ".xml</loc></sitemap>";
  doc += "</sitemapindex>";
  const std::wstring index = files_.File(L"index.xml");
  ASSERT_TRUE(testsupport::WriteBytes(index, doc));
  const std::size_t before = Boxes();
  ASSERT_TRUE(program_->DropFiles({index}));
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->FetchCaption() == L"取消 1/5" && GateHeld(key) == 4; }, 20000))
      << testsupport::Utf8(GbkFromUtf16(program_->FetchCaption()));
  EXPECT_FALSE(program_->StartEnabled());
  EXPECT_TRUE(program_->FetchEnabled());
  ReleaseGate(key);
  EXPECT_EQ(NextBox(before), L"成功匹配:8条");
  EXPECT_TRUE(program_->WaitUntil([&] { return program_->StartEnabled(); }, 10000));
  EXPECT_EQ(program_->RowCount(), 8);
  EXPECT_EQ(Cell(7, 0), WideOfUtf8("http://site.quenlo.test/gate/" + key + "/child-3-b"));
  ASSERT_NO_FATAL_FAILURE(CloseWithoutABatch());
}

// A site instead of a sitemap: robots.txt's Sitemap lines (or /sitemap.xml), merged;
// the count box names the sitemaps used; the box and the setting keep what was typed.
TEST_F(ListSources, ASiteAddressFindsItsSitemaps) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::wstring twoRows[] = {kSiteOfSitemaps + L"/two/1", kSiteOfSitemaps + L"/two/2",
                                  kSiteOfSitemaps + L"/two/shared", kSiteOfSitemaps + L"/two/3"};
  const struct {
    const char* name;
    std::wstring typed;
    std::vector<std::wstring> rows;
    std::vector<std::wstring> boxes;
  } cases[] = {
      {"robots.txt with two Sitemap lines", L"http://sitemap.quenlo.test:18103",
       {std::begin(twoRows), std::end(twoRows)},
       {L"成功匹配:4条\r\n来自以下 2 个sitemap：\r\nhttp://sitemap.quenlo.test:18103/first.xml\r\n"
        L"http://sitemap.quenlo.test:18103/second-index.xml\r\n以下 1 个子sitemap获取失败，已跳过：\r\n"
        L"http://sitemap.quenlo.test:18103/missing-child.xml（HTTP 404）"}},
      {"a bare host, taken as https", L"sitemap.quenlo.test:18107",
       {std::begin(twoRows), std::end(twoRows)},
       {L"成功匹配:4条\r\n来自以下 2 个sitemap：\r\nhttps://sitemap.quenlo.test:18107/first.xml\r\n"
        L"https://sitemap.quenlo.test:18107/second-index.xml\r\n以下 1 个子sitemap获取失败，已跳过：\r\n"
        L"https://sitemap.quenlo.test:18107/missing-child.xml（HTTP 404）"}},
      {"no Sitemap line, /sitemap.xml there", L"http://sitemap.quenlo.test:18104/",
       {kSiteOfSitemaps + L"/fallback/1", kSiteOfSitemaps + L"/fallback/2"},
       {L"成功匹配:2条\r\n来自以下 1 个sitemap：\r\nhttp://sitemap.quenlo.test:18104/sitemap.xml"}},
      {"neither", L"http://sitemap.quenlo.test:18105",
       {},
       {L"获取sitemap失败：http://sitemap.quenlo.test:18105/robots.txt 获取失败（HTTP 404），"
        L"http://sitemap.quenlo.test:18105/sitemap.xml 获取失败（HTTP 404）",
        L"成功匹配:0条"}},
      // A user name and password typed into the box are used and never shown (the
      // sitemap robots.txt names relative to the site carries them, the others not).
      {"with a user and password", L"http://admin:secret@sitemap.quenlo.test:18103",
       {std::begin(twoRows), std::end(twoRows)},
       {L"成功匹配:4条\r\n来自以下 2 个sitemap：\r\nhttp://sitemap.quenlo.test:18103/first.xml\r\n"
        L"http://***@sitemap.quenlo.test:18103/second-index.xml\r\n以下 1 个子sitemap获取失败，已跳过：\r\n"
        L"http://sitemap.quenlo.test:18103/missing-child.xml（HTTP 404）"}},
      {"neither, with a user and password", L"http://admin:secret@sitemap.quenlo.test:18105",
       {},
       {L"获取sitemap失败：http://***@sitemap.quenlo.test:18105/robots.txt 获取失败（HTTP 404），"
        L"http://***@sitemap.quenlo.test:18105/sitemap.xml 获取失败（HTTP 404）",
        L"成功匹配:0条"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Boxes();
    program_->SetSitemapAddress(c.typed);
    program_->PressFetch();
    ASSERT_TRUE(program_->WaitUntil([&] { return Boxes() >= before + c.boxes.size(); }, 30000));
    ASSERT_TRUE(program_->WaitUntil([&] { return program_->FetchCaption() == L"获取数据"; }, 10000));
    std::vector<std::wstring> texts;
    for (const auto& box : program_->MessagesSeen()) texts.push_back(box.text);
    EXPECT_EQ(std::vector<std::wstring>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()), c.boxes);
    EXPECT_EQ(Column0(), c.rows);
    EXPECT_EQ(WideOfUtf8(XmlSetting()), c.typed);
  }
  ASSERT_NO_FATAL_FAILURE(CloseWithoutABatch());
}

// While an index's children are held the caption counts them; Enter in the box starts
// no second fetch; a press cancels: the list and the setting as they were, the start
// button back. A drop during a fetch takes its place.
TEST_F(ListSources, FetchShowsItsProgressAndCancels) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadList("before-cancel", {Site("/kept/1.html"), Site("/kept/2.html")}));
  const std::string stored = XmlSetting();
  const std::string key = GateKey("window-cancel");
  const std::size_t before = Boxes();
  program_->SetSitemapAddress(WideOfUtf8(kSitemaps + "/gate/" + key + "/index.xml?children=8"));
  program_->PressFetch();
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->FetchCaption() == L"取消 1/9" && GateHeld(key) == 4; }, 20000))
      << testsupport::Utf8(GbkFromUtf16(program_->FetchCaption()));
  EXPECT_FALSE(program_->StartEnabled());

  program_->PressEnterInSitemapBox();
  EXPECT_TRUE(BoxesUpToHelp(before).empty());  // the Enter has been handled by now
  EXPECT_EQ(program_->FetchCaption(), L"取消 1/9");
  EXPECT_EQ(RequestsFor("/gate/" + key + "/index.xml"), 1);

  const std::size_t afterHelp = Boxes();
  program_->PressFetch();
  ASSERT_TRUE(program_->WaitUntil([&] { return program_->FetchCaption() == L"获取数据"; }, 10000));
  EXPECT_TRUE(program_->StartEnabled());
  EXPECT_EQ(Column0(), (std::vector<std::wstring>{WideOfUtf8(Site("/kept/1.html")), WideOfUtf8(Site("/kept/2.html"))}));
  ReleaseGate(key);
  EXPECT_TRUE(BoxesUpToHelp(afterHelp).empty());
  EXPECT_EQ(Column0().size(), 2u);
  EXPECT_EQ(XmlSetting(), stored);
  // (That the cancelled fetch asks for nothing more once its thread has ended is proved
  // in the intake tests, which see that thread end; here, what it asked for so far.)
  EXPECT_EQ(GateChildrenAsked(key), 4);

  // A second held fetch, then a text file dropped: the drop's rows, the fetch gone.
  const std::string second = GateKey("window-drop");
  program_->SetSitemapAddress(WideOfUtf8(kSitemaps + "/gate/" + second + "/index.xml?children=8"));
  program_->PressFetch();
  ASSERT_TRUE(program_->WaitUntil([&] { return GateHeld(second) == 4; }, 20000));
  const std::wstring file = files_.File(L"dropped.txt");
  ASSERT_TRUE(testsupport::WriteBytes(file, Site("/d/1.html") + "\r\n"));
  ASSERT_TRUE(program_->DropFiles({file}));
  ASSERT_TRUE(program_->WaitUntil([&] { return Column0() == std::vector<std::wstring>{WideOfUtf8(Site("/d/1.html"))}; },
                                  10000));
  EXPECT_EQ(program_->FetchCaption(), L"获取数据");
  EXPECT_TRUE(program_->StartEnabled());
  ReleaseGate(second);
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(1, 0, 0, 0, 0) + TodayOf(1));
  CloseAndCheck();
}

}  // namespace
