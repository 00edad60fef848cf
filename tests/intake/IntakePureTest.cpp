// The pure pieces of the intake: line trimming, document encodings, XML character data,
// the root element, the location search and gzip inflation within its limit.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness/TestSupport.h"
#include "intake/ByteSearch.h"
#include "intake/GzipText.h"
#include "intake/ImportText.h"
#include "intake/SitemapExtract.h"
#include "intake/SitemapGunzip.h"
#include "intake/SitemapFetch.h"
#include "intake/XmlText.h"

namespace {

using testsupport::Gbk;

std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

TEST(ImportText, TrimsSpacesTabsAndFullWidthSpaces) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {" \t ", ""},
      {"  a b  ", "a b"},
      {Gbk(u8"　a　"), "a"},
      {Gbk(u8"a啊"), Gbk(u8"a啊")},          // B0 A1: the pair ends in 0xA1 and is no space
      {Gbk(u8"a啊　"), Gbk(u8"a啊")},        // B0 A1 A1 A1
      {Gbk(u8"a啊 　\t"), Gbk(u8"a啊")},
      {"a\xA1", "a\xA1"},                     // a lone lead byte at the end stays
      // A lead byte takes the blank behind it as the second half of its (broken) pair,
      // with or without more blanks behind.
      {"a\xE6 ", "a\xE6 "},
      {"a\xE6  \t", "a\xE6 "},
      {"a\xE6 \xA1\xA1", "a\xE6 "},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimImportLine(c.in), c.out) << c.in;
}

TEST(ImportText, LayoutFromTheMark) {
  EXPECT_EQ(DetectImportLayout("\xEF\xBB\xBFx").encoding, ImportEncoding::kUtf8);
  EXPECT_EQ(DetectImportLayout("\xFF\xFEx").encoding, ImportEncoding::kUtf16Le);
  EXPECT_EQ(DetectImportLayout("\xFE\xFFx").encoding, ImportEncoding::kUtf16Be);
  EXPECT_EQ(DetectImportLayout("\xEF\xBB").encoding, ImportEncoding::kGbk);
  EXPECT_EQ(DetectImportLayout("\xEF\xBB\xBF").bomLength, 3u);
  // A 0x1A that is the second byte of a GBK pair does not end the text.
  const std::string pair = "a\x81\x1A" "b";
  EXPECT_EQ(ImportBody(pair, DetectImportLayout(pair)), "a\x81\x1A" "b");
  EXPECT_EQ(ImportBody("\xEF\xBB\xBF" "ab\x1A" "c", {ImportEncoding::kUtf8, 3}), "ab");
}

TEST(XmlText, EncodingFromMarkDeclarationOrDefault) {
  using Kind = DocumentEncoding::Kind;
  const struct {
    std::string bytes;
    Kind kind;
    unsigned codePage;
    std::size_t bom;
  } cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?>", Kind::kUtf8, 65001, 3},
      {"\xFF\xFE<\0", Kind::kUtf16Le, 1200, 2},
      {"\xFE\xFF\0<", Kind::kUtf16Be, 1201, 2},
      {std::string("<\0?\0x\0", 6), Kind::kUtf16Le, 1200, 0},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?><urlset/>", Kind::kCodePage, 936, 0},
      {"<?xml version='1.0' encoding = 'Big5' ?>", Kind::kCodePage, 950, 0},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", Kind::kCodePage, 28591, 0},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", Kind::kUtf8, 65001, 0},
      {"<?xml version=\"1.0\" encoding=\"no-such-charset\"?>", Kind::kUtf8, 65001, 0},
      {"<urlset encoding=\"GBK\">", Kind::kUtf8, 65001, 0},  // not a declaration
      {"", Kind::kUtf8, 65001, 0},
  };
  for (const auto& c : cases) {
    const DocumentEncoding e = DetectDocumentEncoding(c.bytes);
    EXPECT_EQ(e.kind, c.kind) << c.bytes;
    EXPECT_EQ(e.codePage, c.codePage) << c.bytes;
    EXPECT_EQ(e.bomLength, c.bom) << c.bytes;
  }
}

TEST(XmlText, ContentDecoding) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"http://a/?x=1&amp;y=2", "http://a/?x=1&y=2"},
      {"&lt;&gt;&quot;&apos;&amp;amp;", "<>\"'&amp;"},
      {"&#20013;&#x6587;&#X41;&#65;", U8(u8"中文AA")},
      {"&#x1F600;", U8(u8"😀")},
      {"&#0;&#xD800;&#x110000;&#;&#x;&#12a;", "&#0;&#xD800;&#x110000;&#;&#x;&#12a;"},
      {"&nbsp;&amp", "&nbsp;&amp"},
      {"a & b", "a & b"},
      {"<![CDATA[http://a/?x=1&amp;y]]>", "http://a/?x=1&amp;y"},
      {"  <![CDATA[ http://a/ ]]>\n ", "http://a/"},
      {"http://a/<![CDATA[b]]>&amp;c", "http://a/b&c"},
      {"<![CDATA[unclosed", "unclosed"},
      {"\r\n\t http://a/ \t\r\n", "http://a/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeXmlContent(c.in), c.out) << c.in;
}

TEST(XmlText, SitemapIndexIsTheRootElement) {
  const struct {
    std::string doc;
    bool index;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- <urlset> -->\n<sitemapindex xmlns=\"x\"><sitemap>", true},
      {"<SitemapIndex>", true},
      {"<sm:sitemapindex xmlns:sm=\"x\">", true},
      {"<!DOCTYPE x><urlset><loc>sitemapindex</loc>", false},
      {"<sitemapindexes>", false},
      {"no markup", false},
      {"<!-- unclosed", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSitemapIndex(c.doc), c.index) << c.doc;
}

// Offsets and lengths of both groups, for comparing two searches.
std::vector<std::int32_t> Groups(const std::vector<SitemapMatch>& matches) {
  std::vector<std::int32_t> out;
  for (const SitemapMatch& m : matches) {
    for (const SitemapMatch::Group& g : {m.whole, m.location}) {
      out.insert(out.end(), {g.offset, g.length, g.matched ? 1 : 0});
    }
  }
  return out;
}

// The locations the expression finds; the tag scan must find the very same matches.
std::vector<std::string> Found(std::string_view text) {
  std::vector<SitemapMatch> matches, scanned;
  EXPECT_EQ(FindLocations(text, matches), LocationSearch::kDone);
  ScanLocations(text, scanned);
  EXPECT_EQ(Groups(scanned), Groups(matches)) << text;
  std::vector<std::string> out;
  for (const auto& m : matches) out.emplace_back(LocationBytes(text, m));
  return out;
}

TEST(SitemapExtract, SearchesFromTheEndOfTheLastMatch) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Found("<loc>a</loc><LOC>b</LOC><Loc>c</lOc>"), (V{"a", "b", "c"}));
  EXPECT_EQ(Found("<loc>a\r\n b</loc>"), (V{"a\r\n b"}));
  EXPECT_EQ(Found("<loc></loc>"), (V{""}));
  EXPECT_EQ(Found("<loc>a<loc>b</loc>c</loc>"), (V{"a<loc>b"}));
  EXPECT_EQ(Found("<loc>a</loc><loc>b"), (V{"a"}));
  EXPECT_EQ(Found(""), V{});
  EXPECT_EQ(Found("<loc"), V{});
  EXPECT_EQ(Found("<loc>a</loc</loc>"), (V{"a</loc"}));
  EXPECT_EQ(Found("<<loc>a<</loc>>"), (V{"a<"}));
  EXPECT_EQ(Found("</loc><loc><loc></loc></loc>"), (V{"<loc>"}));
  EXPECT_EQ(Found("<loc>a</LOC >b</loc>"), (V{"a</LOC >b"}));
  EXPECT_EQ(Found("<loc >a</loc><lo c>b</loc>"), V{});
  EXPECT_EQ(Found(std::string("<loc>\xD6\xD0\0x</loc>", 15)), (V{std::string("\xD6\xD0\0x", 4)}));
}

// The expression folds case as the platform's locale does (the program runs under code
// page 936); the scan folds ASCII letters only. Every byte in every place of both tags
// must be taken or refused alike by the two.
TEST(SitemapExtract, ScanAgreesWithTheExpressionOnEveryByte) {
  const std::string base = "<url><loc>x</loc></url><loc>y</loc>";
  for (std::size_t place = 5; place < 17; ++place) {
    if (place == 10) continue;  // the location itself
    for (int b = 0; b < 256; ++b) {
      std::string text = base;
      text[place] = static_cast<char>(b);
      std::vector<SitemapMatch> searched, scanned;
      ASSERT_EQ(FindLocations(text, searched), LocationSearch::kDone);
      ScanLocations(text, scanned);
      ASSERT_EQ(Groups(scanned), Groups(searched)) << "place " << place << " byte " << b;
    }
  }
}

// The word-at-a-time searches against a byte-by-byte look, for every byte value in
// every place of texts short and long enough to span several words, at every offset.
TEST(SitemapExtract, WordSearchesFindWhatAByteLoopFinds) {
  const std::string filler = "http://site.quenlo.test/abc";
  for (std::size_t length = 0; length <= 19; ++length) {
    for (std::size_t shift = 0; shift < 4; ++shift) {
      for (std::size_t place = 0; place < length; ++place) {
        for (int b = 0; b < 256; ++b) {
          std::string buffer(shift, 'x');
          buffer += filler.substr(0, length);
          buffer[shift + place] = static_cast<char>(b);
          const char* from = buffer.data() + shift;
          const char* end = from + length;
          const auto u = static_cast<unsigned char>(b);
          const bool special = u < 0x20 || u >= 0x7F || u == '&' || u == '<';
          ASSERT_EQ(bytesearch::HasSpecial(from, end), special) << length << " " << place << " " << b;
          const char* lt = std::find(from, end, static_cast<char>(b));
          ASSERT_EQ(bytesearch::Find(from, end, static_cast<char>(b)), lt) << length << " " << place << " " << b;
          ASSERT_EQ(bytesearch::Find(from, end, '<'), std::find(from, end, '<'));
        }
      }
    }
  }
}

TEST(SitemapExtract, GroupOffsetsAndLengths) {
  std::vector<SitemapMatch> matches;
  ASSERT_EQ(FindLocations("xx<loc>abc</loc>", matches), LocationSearch::kDone);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].whole.offset, 2);
  EXPECT_EQ(matches[0].whole.length, 14);
  EXPECT_EQ(matches[0].location.offset, 7);
  EXPECT_EQ(matches[0].location.length, 3);
  EXPECT_TRUE(matches[0].location.matched);
}

TEST(SitemapExtract, RejectedPatternLeavesTheMatchesAlone) {
  std::vector<SitemapMatch> matches(2);
  EXPECT_EQ(FindLocations("<loc>a</loc>", matches, "<loc>([\\s\\S]*?</loc>"), LocationSearch::kPatternRejected);
  EXPECT_EQ(matches.size(), 2u);
}

// Many opening tags and no close after them: the search must not rescan the tail for each.
TEST(SitemapExtract, ManyUnclosedTagsEndQuickly) {
  std::string doc = "<loc>first</loc>";
  for (int i = 0; i < 200000; ++i) doc += "<loc>x";
  EXPECT_EQ(Found(doc), (std::vector<std::string>{"first"}));
}

using intaketest::Gzip;

std::string AsString(const ByteBlock& b) { return std::string(b.begin(), b.end()); }

TEST(SitemapGunzip, InflatesWholeMembersAndRefusesACutOrDamagedStream) {
  std::string big;
  for (int i = 0; i < 300000; ++i) big += "<url><loc>http://a/" + std::to_string(i) + "</loc></url>";
  const GunzipResult whole = Gunzip(Gzip(big));
  ASSERT_TRUE(whole.ok);
  EXPECT_EQ(AsString(whole.bytes), big);

  const GunzipResult joined = Gunzip(Gzip("first,") + Gzip("second"));
  ASSERT_TRUE(joined.ok);
  EXPECT_EQ(AsString(joined.bytes), "first,second");

  // Cut anywhere, in its data or in its trailer, or in a second member: nothing is taken.
  const std::string packed = Gzip(big);
  for (const std::size_t keep : {packed.size() / 2, packed.size() - 4, packed.size() - 1}) {
    const GunzipResult cut = Gunzip(packed.substr(0, keep));
    EXPECT_FALSE(cut.ok) << keep;
    EXPECT_TRUE(cut.bytes.empty()) << keep;
  }
  const std::string second = Gzip("second");
  EXPECT_FALSE(Gunzip(Gzip("first,") + second.substr(0, second.size() - 2)).ok);
  std::string damaged = packed;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  EXPECT_FALSE(Gunzip(damaged).ok);

  EXPECT_FALSE(Gunzip("\x1F\x8B\x08\x00garbage").ok);
  EXPECT_FALSE(Gunzip("plain").ok);
  EXPECT_FALSE(Gunzip(Gzip(big), 1000).ok);  // larger than the limit
  EXPECT_TRUE(LooksGzipped("\x1F\x8B"));
  EXPECT_FALSE(LooksGzipped("\x1F"));
}

// The limit: a document of exactly the limit is taken, one byte more is refused as too
// large (never as damaged), whether one member states its size in its trailer, members
// are joined (the trailer tells only of the last), or a trailer is altered (its stated
// size then fails the stream's own check). A stream cut or damaged is unreadable,
// whatever its size.
TEST(SitemapGunzip, TakesUpToTheLimitAndTellsWhyNot) {
  constexpr std::size_t kLimit = 100000;
  const std::string exact(kLimit, 'x');
  const std::string over(kLimit + 1, 'x');
  const std::string half(kLimit / 2, 'y');
  std::string statesLess = Gzip(over);
  statesLess[statesLess.size() - 4] = static_cast<char>(statesLess[statesLess.size() - 4] - 2);
  std::string statesMore = Gzip(exact);
  statesMore[statesMore.size() - 4] = static_cast<char>(statesMore[statesMore.size() - 4] + 1);
  const struct {
    const char* name;
    std::string compressed;
    GunzipFailure failure;
    std::size_t size;  // of the document taken
  } cases[] = {
      {"one member of the limit", Gzip(exact), GunzipFailure::kNone, kLimit},
      {"one member a byte past it", Gzip(over), GunzipFailure::kTooLarge, 0},
      {"joined members of the limit", Gzip(half) + Gzip(half), GunzipFailure::kNone, kLimit},
      {"joined members a byte past it", Gzip(half) + Gzip(half + "y"), GunzipFailure::kTooLarge, 0},
      {"a small last member after a large one", Gzip(over) + Gzip("z"), GunzipFailure::kTooLarge, 0},
      {"an empty member", Gzip(""), GunzipFailure::kNone, 0},
      {"a trailer stating less than comes", statesLess, GunzipFailure::kTooLarge, 0},
      {"a trailer stating more than comes", statesMore, GunzipFailure::kUnreadable, 0},
      {"cut short", Gzip(exact).substr(0, 40), GunzipFailure::kUnreadable, 0},
      {"not gzip", exact, GunzipFailure::kUnreadable, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GunzipResult result = Gunzip(c.compressed, kLimit);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.ok, c.failure == GunzipFailure::kNone);
    EXPECT_EQ(result.bytes.size(), c.size);
    if (result.ok) {
      EXPECT_EQ(result.bytes.capacity(), result.bytes.size()) << "the block was not taken at its size";
    }
  }
  // The program's limit is the sitemap protocol's: 50 MB inflated.
  EXPECT_EQ(kSitemapMaxBytes, 52428800u);
  const std::string atLimit(kSitemapMaxBytes, ' ');
  EXPECT_EQ(Gunzip(Gzip(atLimit)).failure, GunzipFailure::kNone);
  EXPECT_EQ(Gunzip(Gzip(atLimit + " ")).failure, GunzipFailure::kTooLarge);
}

// The fetch with a fetcher of fixed documents: an index's children in order, the
// failures recorded, and only the first level followed.
TEST(FetchedSitemap, IndexChildrenInOrderAndFailuresRecorded) {
  auto doc = [](std::string s) { return FetchedDocument{ByteBlock(s.begin(), s.end()), {}}; };
  std::vector<std::string> asked;
  const DocumentFetcher fetch = [&](std::string_view address, const DocumentLimit&) -> FetchedDocument {
    asked.emplace_back(address);
    if (address == "top") return doc("<sitemapindex><sitemap><loc>c1</loc></sitemap><sitemap><loc> c2 </loc>"
                                     "</sitemap><sitemap><loc>bad</loc></sitemap><sitemap><loc>nested</loc></sitemap>"
                                     "<sitemap><loc>c3</loc></sitemap></sitemapindex>");
    if (address == "c1") return doc("<urlset><url><loc>u1</loc></url><url><loc>u2</loc></url></urlset>");
    if (address == "c2") return doc(Gzip("<urlset><url><loc>u3</loc></url></urlset>"));
    if (address == "nested") return doc("<sitemapindex><sitemap><loc>deeper</loc></sitemap></sitemapindex>");
    if (address == "c3") return doc("<urlset></urlset>");
    return FetchedDocument{{}, "HTTP 404"};
  };
  const LocationCodec codec{[](std::string_view b, unsigned) { return std::string(b); },
                            [](std::string_view u) { return Text(u); }};
  FetchControl oneAtATime;
  oneAtATime.parallel = 1;  // so the order of the requests is the index's
  const FetchedSitemap h = FetchSitemapWith("top", fetch, codec, oneAtATime);
  EXPECT_EQ(h.fetchFailure, "");
  EXPECT_EQ(h.rows.ToTextArray(), (TextArray{"u1", "u2", "u3"}));
  EXPECT_EQ(h.matches.size(), 3u);
  ASSERT_EQ(h.skippedChildren.size(), 2u);
  EXPECT_EQ(h.skippedChildren[0].address, "bad");
  EXPECT_EQ(h.skippedChildren[0].cause, "HTTP 404");
  EXPECT_EQ(h.skippedChildren[1].address, "nested");
  EXPECT_EQ(asked, (std::vector<std::string>{"top", "c1", "c2", "bad", "nested", "c3"}));
}

}  // namespace
