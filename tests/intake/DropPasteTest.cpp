// The pure side of the list's new sources: a file told to be a sitemap by its start,
// a pasted text's rows, a sitemap fetched from bytes in hand, and the count message
// that names the sitemaps a site's fetch used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intake/GzipText.h"
#include "intake/PastedText.h"
#include "intake/SitemapFetch.h"
#include "intake/SitemapOutcome.h"
#include "intake/SitemapSniff.h"

namespace {

using intaketest::Gzip;

// The mark FF FE comes first, then the low byte of each unit before the high one.
std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (const char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// The same with the bytes of each unit swapped, behind the mark FE FF.
std::string Utf16Be(std::u16string_view text) {
  std::string out = "\xFE\xFF";
  for (const char16_t c : text) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// A sitemap far longer than the start that is looked at, so only its start decides.
std::string LongUrlset() {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  // The multiplier makes the digits vary from line to line, so the document does not shrink to
  // almost nothing under gzip and its first 600 compressed bytes are only a part. The largest
  // product, 4999 × 7919 = 39,587,081, fits an int.
  for (int i = 0; i < 5000; ++i) doc += "<url><loc>http://a/" + std::to_string(i * 7919) + "</loc></url>\n";
  return doc + "</urlset>\n";
}

TEST(SitemapSniff, RootElementDecides) {
  const std::string longDoc = LongUrlset();
  const std::string longGzip = Gzip(longDoc);
  const struct {
    const char* name;
    std::string bytes;
    bool sitemap;
  } cases[] = {
      {"urlset", "<urlset><url><loc>http://a/1</loc></url></urlset>", true},
      {"index after declaration, comment and doctype",
       "<?xml version=\"1.0\"?>\r\n<!-- made by a <generator> -->\n<!DOCTYPE x>\n<sitemapindex xmlns=\"x\">", true},
      {"upper case", "<URLSET>", true},
      {"prefixed", "<sm:sitemapindex xmlns:sm=\"x\"/>", true},
      {"white space first", " \r\n\t<urlset>", true},
      {"UTF-8 mark", "\xEF\xBB\xBF<urlset>", true},
      {"UTF-16 little-endian", Utf16Le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><urlset>"), true},
      {"UTF-16 big-endian", Utf16Be(u"<sitemapindex>"), true},
      {"gzip", Gzip("<urlset><url><loc>http://a/1</loc></url></urlset>"), true},
      {"long document, only its start read", longDoc.substr(0, kSitemapSniffBytes), true},
      {"gzip of a long document, only its start given", longGzip.substr(0, 600), true},
      {"text file of URLs", "http://a/1\r\nhttp://a/2\r\n", false},
      {"URLs, then markup", "http://a/1\n<urlset><url><loc>http://a/2</loc></url></urlset>", false},
      {"UTF-16 text file of URLs", Utf16Le(u"http://a/1\r\n"), false},
      {"other XML", "<?xml version=\"1.0\"?><rss><channel><link>http://a/</link></channel></rss>", false},
      {"HTML", "<!DOCTYPE html><html><body><urlset></body></html>", false},
      {"a longer name", "<urlsets>", false},
      {"name cut off at the end", "<urlse", false},
      {"comment never closed", "<!-- <urlset>", false},
      {"gzip of a text file", Gzip("http://a/1\nhttp://a/2\n"), false},
      {"damaged gzip, whose fetched says so", std::string("\x1F\x8B\x08\x00garbage", 11), true},
      {"gzip cut in its header", std::string("\x1F\x8B\x08", 3), true},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeSitemap(c.bytes), c.sitemap) << c.name;
}

// A stand-in for the program's GBK conversion: the few characters the cases use, and
// the others percent-encoded as the program does it; the calls are counted.
struct StandInGbk {
  int calls = 0;
  // The returned function keeps a pointer to this object, so the object must outlive it.
  GbkFromUnits Converter() {
    return [this](std::u16string_view units) {
      ++calls;
      Text out;
      // Works unit by unit, so a character outside the basic plane, a surrogate pair, gives two
      // replacements: U+1F600 becomes "%3F%3F".
      for (const char16_t c : units) {
        if (c < 0x80) {
          out.push_back(static_cast<char>(c));
        } else if (c == u'中') {
          out += "\xD6\xD0";
        } else if (c == u'\u3000') {
          out += "\xA1\xA1";  // the full-width space
        } else {
          out += "%3F";  // what GBK lacks
        }
      }
      return out;
    };
  }
};

TEST(PastedText, OneRowPerLineAsADroppedFile) {
  const struct {
    const char* name;
    std::u16string text;
    TextArray rows;
  } cases[] = {
      {"CR LF", u"http://a/1\r\nhttp://a/2\r\n", {"http://a/1", "http://a/2"}},
      {"LF, no end at the end", u"http://a/1\nhttp://a/2", {"http://a/1", "http://a/2"}},
      {"CR alone", u"http://a/1\rhttp://a/2\r", {"http://a/1", "http://a/2"}},
      {"blank lines and lines of spaces left out", u"\r\n\r\nhttp://a/1\n \t\n\r\nhttp://a/2\n\n",
       {"http://a/1", "http://a/2"}},
      {"trimmed, full-width spaces too", u"  http://a/1\t\r\n\u3000http://a/中\u3000\r\n",
       {"http://a/1", "http://a/\xD6\xD0"}},
      {"inner spaces kept", u"http://a/x y\n", {"http://a/x y"}},
      {"control characters percent-encoded", u"http://a/x\ty\u0001\u007F\n", {"http://a/x%09y%01%7F"}},
      {"non-GBK converted", u"http://a/\U0001F600\n", {"http://a/%3F%3F"}},
      {"ends at a zero", std::u16string(u"http://a/1\nhttp://a/2\0http://a/3", 32), {"http://a/1", "http://a/2"}},
      {"ends at 0x1A", u"http://a/1\n\u001Ahttp://a/2", {"http://a/1"}},
      {"only blanks", u"\r\n \r\n", {}},
      {"empty", u"", {}},
  };
  for (const auto& c : cases) {
    StandInGbk gbk;
    EXPECT_EQ(PastedRows(c.text, gbk.Converter()).ToTextArray(), c.rows) << c.name;
  }
}

TEST(PastedText, PlainLinesNeedNoConversion) {
  StandInGbk gbk;
  const PackedTexts rows = PastedRows(u"http://a/1\nhttp://a/中\nhttp://a/3\n", gbk.Converter());
  EXPECT_EQ(rows.size(), 3u);
  // Three rows but one call: converting line by line without regard to content would count 3. The
  // two ASCII lines must not cost a call each.
  EXPECT_EQ(gbk.calls, 1);
}

// Both directions hand the bytes through unchanged, so the expected rows can be written as they
// stand in the XML.
const LocationCodec kCodec{[](std::string_view b, unsigned) { return std::string(b); },
                           [](std::string_view u) { return Text(u); }};

ByteBlock Bytes(std::string_view s) { return ByteBlock(s.begin(), s.end()); }

// Bytes in hand fetched as a fetched document is: plain, gzip, an index whose
// children are fetched; a body that cannot be inflated fails as a download does.
TEST(SitemapBody, ReadAsAFetchedDocument) {
  std::vector<std::string> asked;
  const DocumentFetcher fetch = [&](std::string_view address, const DocumentLimit&) {
    asked.emplace_back(address);
    if (address == "http://a/c1.xml") return FetchedDocument{Bytes("<urlset><url><loc>c1</loc></url></urlset>"), {}};
    return FetchedDocument{{}, "HTTP 404"};
  };
  const std::string urlset = "<urlset><url><loc>u1</loc></url><url><loc>u2</loc></url></urlset>";
  const struct {
    const char* name;
    std::string body;
    TextArray rows;
    Text failure;
    std::vector<std::string> asked;
    std::size_t skipped;
  } cases[] = {
      {"plain", urlset, {"u1", "u2"}, "", {}, 0},
      {"gzip", Gzip(urlset), {"u1", "u2"}, "", {}, 0},
      {"index", "<sitemapindex><sitemap><loc>http://a/c1.xml</loc></sitemap><sitemap><loc>http://a/gone.xml</loc>"
                "</sitemap></sitemapindex>",
       {"c1"}, "", {"http://a/c1.xml", "http://a/gone.xml"}, 1},
      {"damaged gzip", std::string("\x1F\x8B\x08\x00garbage", 11), {}, "gzip 数据无法解压", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    std::vector<FetchProgress> seen;
    FetchControl control;
    control.parallel = 1;
    control.progress = [&](const FetchProgress& p) { seen.push_back(p); };
    const FetchedSitemap h = FetchSitemapBody("sitemap.xml", Bytes(c.body), fetch, kCodec, control);
    EXPECT_EQ(h.rows.ToTextArray(), c.rows);
    EXPECT_EQ(h.fetchFailure, c.failure);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(h.skippedChildren.size(), c.skipped);
    EXPECT_EQ(h.site, "");
    EXPECT_EQ(h.sitemaps, c.failure.empty() ? std::vector<Text>{"sitemap.xml"} : std::vector<Text>{});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().done, 0u);
    EXPECT_EQ(seen.back().done, seen.back().total);
    EXPECT_EQ(seen.back().total, 1 + c.asked.size());
  }
}

TEST(SitemapBody, CancelledBeforeTheChildrenFetchesNone) {
  http::Cancellation cancel;
  cancel.Cancel();
  FetchControl control;
  control.cancel = &cancel;
  int asked = 0;
  const FetchedSitemap h = FetchSitemapBody(
      "index.xml", Bytes("<sitemapindex><sitemap><loc>http://a/c1.xml</loc></sitemap></sitemapindex>"),
      [&](std::string_view, const DocumentLimit&) {
        ++asked;
        return FetchedDocument{};
      },
      kCodec, control);
  EXPECT_TRUE(h.cancelled);
  EXPECT_TRUE(h.rows.empty());
  EXPECT_EQ(asked, 0);
}

FetchedSitemap SiteFetchUsing(int sitemaps) {
  FetchedSitemap h;
  h.site = "https://example.com";
  for (int i = 1; i <= sitemaps; ++i) h.sitemaps.push_back("https://example.com/s" + std::to_string(i) + ".xml");
  return h;
}

TEST(SitemapOutcome, CountMessageNamesTheSitemapsOfASite) {
  std::string twentyNamed;
  for (int i = 1; i <= 20; ++i) twentyNamed += "\r\nhttps://example.com/s" + std::to_string(i) + ".xml";
  FetchedSitemap withSkipped = SiteFetchUsing(2);
  withSkipped.skippedChildren.push_back({"https://example.com/gone.xml", "HTTP 404"});
  FetchedSitemap document;
  document.sitemaps.push_back("https://example.com/sitemap.xml");
  const struct {
    const char* name;
    FetchedSitemap fetched;
    std::string message;
  } cases[] = {
      {"a site's two sitemaps", SiteFetchUsing(2),
       "成功匹配:7条\r\n来自以下 2 个sitemap：\r\nhttps://example.com/s1.xml\r\nhttps://example.com/s2.xml"},
      {"twenty named, the rest counted", SiteFetchUsing(23),
       "成功匹配:7条\r\n来自以下 23 个sitemap：" + twentyNamed + "\r\n……另有 3 个"},
      {"then the sitemaps skipped", withSkipped,
       "成功匹配:7条\r\n来自以下 2 个sitemap：\r\nhttps://example.com/s1.xml\r\nhttps://example.com/s2.xml\r\n"
       "以下 1 个子sitemap获取失败，已跳过：\r\nhttps://example.com/gone.xml（HTTP 404）"},
      {"a sitemap's own address names nothing", document, "成功匹配:7条"},
  };
  for (const auto& c : cases) EXPECT_EQ(SitemapCountMessage(7, c.fetched), c.message) << c.name;
}

// An address typed with a user name and password: every text about the fetch shows
// them as "***"; the fetch itself keeps them, as the requests need them.
TEST(SitemapOutcome, NoTextShowsAnAddressesSecrets) {
  FetchedSitemap site;
  site.site = "https://admin:secret@example.com";
  site.sitemaps.push_back("https://admin:secret@example.com/s1.xml");
  site.skippedChildren.push_back({"https://admin:secret@example.com/gone.xml", "HTTP 404"});
  EXPECT_EQ(SitemapCountMessage(1, site),
            "成功匹配:1条\r\n来自以下 1 个sitemap：\r\nhttps://***@example.com/s1.xml\r\n"
            "以下 1 个子sitemap获取失败，已跳过：\r\nhttps://***@example.com/gone.xml（HTTP 404）");
  FetchedSitemap failed;
  failed.fetchFailure = "https://admin:secret@example.com/robots.txt 里没有 Sitemap 行";
  EXPECT_EQ(SitemapFailureText(failed), "获取sitemap失败：https://***@example.com/robots.txt 里没有 Sitemap 行");
  EXPECT_EQ(site.sitemaps[0], "https://admin:secret@example.com/s1.xml");
}

}  // namespace
