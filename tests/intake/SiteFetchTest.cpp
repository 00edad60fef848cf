// The pure side of finding a site's sitemaps and of the fetch's way through many
// documents: which texts name a site, robots.txt's Sitemap lines and the part of it that
// is read, the merge, the fallback and its failure text, the documents' limits,
// children fetched a few at once, progress and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include "intake/GzipText.h"
#include "intake/SiteAddress.h"
#include "intake/SitemapFetch.h"

namespace {

TEST(SiteAddress, SitesAndDocumentsTold) {
  const struct {
    const char* text;
    const char* root;  // "" when the text names no site
  } cases[] = {
      {"example.com", "https://example.com"},
      {"  www.example.com \r\n", "https://www.example.com"},
      {"example.com/", "https://example.com"},
      {"example.com:8443", "https://example.com:8443"},
      {"Example.COM.", "https://Example.COM."},
      {"localhost", "https://localhost"},
      {"localhost:18100", "https://localhost:18100"},
      {"127.0.0.1", "https://127.0.0.1"},
      {"[::1]:8080", "https://[::1]:8080"},
      {"my_site-1.example.cn", "https://my_site-1.example.cn"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://example.com/", "https://example.com"},
      {"http://example.com:8080/#top", "http://example.com:8080"},
      {"https://user:secret@example.com", "https://user:secret@example.com"},
      // Documents: fetched themselves.
      {"http://example.com/sitemap.xml", ""},
      {"http://example.com/?page=1", ""},
      {"http://example.com?page=1", ""},
      {"http://example.com//", ""},
      {"example.com/sitemap.xml", ""},
      // Not a site, so fetched as it stands and failing as a document does.
      {"", ""},
      {"   ", ""},
      {"sitemap", ""},
      {"ftp://example.com", ""},
      {"http://", ""},
      {"http://exa mple.com", ""},
      {"example..com", ""},
      {".example.com", ""},
      {"example.com:", ""},
      {"example.com:0", ""},
      {"example.com:65536", ""},
      {"example.com:80a", ""},
      {"[::1", ""},
      {"\xD6\xD0\xCE\xC4.com", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteRoot(c.text), c.root) << '"' << c.text << '"';
}

TEST(SiteAddress, RobotsSitemapLines) {
  using V = std::vector<Text>;
  const std::string root = "https://example.com";
  const struct {
    const char* name;
    std::string robots;
    V sitemaps;
  } cases[] = {
      {"none", "User-agent: *\nDisallow: /private/\n", {}},
      {"empty", "", {}},
      {"any case, spaces around",
       "SITEMAP: https://example.com/a.xml\n  sitemap :\thttps://cdn.example.com/b.xml.gz  \nSiteMap:https://example.com/c.xml",
       {"https://example.com/a.xml", "https://cdn.example.com/b.xml.gz", "https://example.com/c.xml"}},
      {"CR LF, CR alone, a mark in front", "\xEF\xBB\xBFSitemap: https://example.com/a.xml\r\nSitemap: /b.xml\rUser-agent: *",
       {"https://example.com/a.xml", "https://example.com/b.xml"}},
      {"comments cut off, commented lines ignored",
       "# Sitemap: https://example.com/old.xml\nSitemap: https://example.com/a.xml # main\n",
       {"https://example.com/a.xml"}},
      {"each once, in order",
       "Sitemap: https://example.com/b.xml\nSitemap: https://example.com/a.xml\nSitemap: https://example.com/b.xml\n",
       {"https://example.com/b.xml", "https://example.com/a.xml"}},
      {"relative values resolved", "Sitemap: /s1.xml\nSitemap: s2.xml\nSitemap: //other.example.com/s3.xml\n",
       {"https://example.com/s1.xml", "https://example.com/s2.xml", "https://other.example.com/s3.xml"}},
      {"other fields and empty values",
       "Sitemaps: https://example.com/x.xml\nSitemap:\nSitemap:   \nsite map: https://example.com/y.xml\nDisallow: /sitemap.xml\n",
       {}},
      {"an HTML page served for robots.txt", "<html>\n<body>Sitemap: https://example.com/a.xml</body>\n</html>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(RobotsSitemaps(c.robots, root), c.sitemaps) << c.name;
  EXPECT_EQ(SiteDocument("https://example.com:8443", "robots.txt"), "https://example.com:8443/robots.txt");
}

// The part of a robots.txt that is read: all of it within the limit; past the limit (or
// cut there by its download) up to the last line end, so the line the cut goes through
// is left out whole.
TEST(SiteAddress, RobotsWithinTheLimit) {
  const struct {
    const char* name;
    std::string robots;
    std::size_t limit;
    bool cut;
    std::string part;
  } cases[] = {
      {"within", "Sitemap: /a.xml\nSitemap: /b.xml", 100, false, "Sitemap: /a.xml\nSitemap: /b.xml"},
      {"exactly the limit", "Sitemap: /a.xml\nSitemap: /b.xml", 31, false, "Sitemap: /a.xml\nSitemap: /b.xml"},
      {"past it, the cut inside a line", "Sitemap: /a.xml\nSitemap: /b.xml\n", 20, false, "Sitemap: /a.xml\n"},
      {"past it, the cut at a line end", "Sitemap: /a.xml\nSitemap: /b.xml\n", 16, false, "Sitemap: /a.xml\n"},
      {"past it, CR line ends", "Sitemap: /a.xml\r\nSitemap: /b.xml\r\n", 20, false, "Sitemap: /a.xml\r\n"},
      {"cut by its download", "Sitemap: /a.xml\nSitemap: /b.x", 100, true, "Sitemap: /a.xml\n"},
      {"one line cut", "Sitemap: /a.xml", 10, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RobotsWithin(c.robots, c.limit, c.cut), c.part) << c.name;
}

// A 5 MB robots.txt of 80,000 Sitemap lines, 40,000 sitemaps each named twice: each
// once, in order. The duplicates go in linear time; a search of the list so far for
// each line would take 800 million comparisons.
TEST(SiteAddress, FiveMegabytesOfDuplicateLines) {
  constexpr int kSitemaps = 40000;
  std::string robots;
  std::vector<Text> expected;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kSitemaps; ++i) {
      std::string line = "Sitemap: https://example.com/sitemaps/part-" + std::to_string(i) + ".xml # ";
      line.append(64 - line.size(), 'p');
      robots += line + "\n";
      if (round == 0) expected.push_back("https://example.com/sitemaps/part-" + std::to_string(i) + ".xml");
    }
  }
  ASSERT_GE(robots.size(), 5000000u);
  EXPECT_EQ(RobotsSitemaps(robots, "https://example.com"), expected);
}

// Fixed documents by address, every request recorded with the limit it was asked
// within; safe for several threads. The documents come whole, whatever the limit.
class Documents {
 public:
  explicit Documents(std::map<std::string, std::string> docs) : docs_(std::move(docs)) {}
  DocumentFetcher Fetcher() {
    return [this](std::string_view address, const DocumentLimit& limit) {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_.emplace_back(address);
      limits_[std::string(address)] = limit;
      const auto it = docs_.find(std::string(address));
      if (it == docs_.end()) return FetchedDocument{{}, "HTTP 404"};
      return FetchedDocument{ByteBlock(it->second.begin(), it->second.end()), {}};
    };
  }
  std::vector<std::string> Asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  DocumentLimit LimitAskedFor(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_[address];
  }

 private:
  std::map<std::string, std::string> docs_;
  std::mutex mutex_;
  std::vector<std::string> asked_;
  std::map<std::string, DocumentLimit> limits_;
};

std::string Urlset(std::initializer_list<const char*> locs) {
  std::string doc = "<urlset>";
  for (const char* l : locs) doc += std::string("<url><loc>") + l + "</loc></url>";
  return doc + "</urlset>";
}
std::string Index(const std::vector<std::string>& locs) {
  std::string doc = "<sitemapindex>";
  for (const std::string& l : locs) doc += "<sitemap><loc>" + l + "</loc></sitemap>";
  return doc + "</sitemapindex>";
}

const LocationCodec kCodec{[](std::string_view b, unsigned) { return std::string(b); },
                           [](std::string_view u) { return Text(u); }};

FetchControl Sequential() {
  FetchControl control;
  control.parallel = 1;
  return control;
}

// Two Sitemap lines, one an index: their rows in order, each once; a sitemap that
// fails is skipped and named; /sitemap.xml is not asked for.
TEST(SiteFetch, RobotsSitemapsMergedInOrderWithoutDuplicates) {
  Documents docs({
      {"https://example.com/robots.txt",
       "User-agent: *\nSitemap: https://example.com/posts.xml\nSitemap: /index.xml\nSitemap: /gone.xml\n"},
      {"https://example.com/posts.xml", Urlset({"p1", "shared", "p2", "p1"})},
      {"https://example.com/index.xml", Index({"https://example.com/c1.xml", "https://example.com/c2.xml"})},
      {"https://example.com/c1.xml", Urlset({"shared", "c1"})},
      {"https://example.com/c2.xml", Urlset({"p2", "c2", "c1"})},
      {"https://example.com/sitemap.xml", Urlset({"not-this"})},
  });
  const FetchedSitemap h = FetchSitemapWith("example.com", docs.Fetcher(), kCodec, Sequential());
  EXPECT_EQ(h.fetchFailure, "");
  EXPECT_FALSE(h.cancelled);
  EXPECT_EQ(h.site, "https://example.com");
  EXPECT_EQ(h.rows.ToTextArray(), (TextArray{"p1", "shared", "p2", "c1", "c2"}));
  EXPECT_EQ(h.matches.size(), 4u + 2u + 3u);  // the search results of every document, duplicates too
  EXPECT_EQ(h.sitemaps, (std::vector<Text>{"https://example.com/posts.xml", "https://example.com/index.xml"}));
  ASSERT_EQ(h.skippedChildren.size(), 1u);
  EXPECT_EQ(h.skippedChildren[0].address, "https://example.com/gone.xml");
  EXPECT_EQ(h.skippedChildren[0].cause, "HTTP 404");
  // robots.txt first, then its sitemaps in order; the index's children and the last
  // sitemap take turns for the one request slot in whichever order the threads come.
  const std::vector<std::string> asked = docs.Asked();
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 3),
            (std::vector<std::string>{"https://example.com/robots.txt", "https://example.com/posts.xml",
                                      "https://example.com/index.xml"}));
  EXPECT_EQ(std::set<std::string>(asked.begin() + 3, asked.end()),
            (std::set<std::string>{"https://example.com/gone.xml", "https://example.com/c1.xml",
                                   "https://example.com/c2.xml"}));
}

// Without a Sitemap line (or without robots.txt) the site's /sitemap.xml is taken;
// when that fails too, the failure names both.
TEST(SiteFetch, SitemapXmlWhenRobotsNamesNone) {
  const std::string sitemap = Urlset({"a", "b", "a"});
  const struct {
    const char* name;
    std::map<std::string, std::string> docs;
    TextArray rows;
    const char* failure;
  } cases[] = {
      {"robots.txt without Sitemap lines",
       {{"http://example.com:8080/robots.txt", "User-agent: *\nDisallow:\n"},
        {"http://example.com:8080/sitemap.xml", sitemap}},
       {"a", "b"},
       ""},
      {"no robots.txt", {{"http://example.com:8080/sitemap.xml", sitemap}}, {"a", "b"}, ""},
      {"neither",
       {{"http://example.com:8080/robots.txt", "User-agent: *\n"}},
       {},
       "http://example.com:8080/robots.txt 里没有 Sitemap 行，http://example.com:8080/sitemap.xml 获取失败（HTTP 404）"},
      {"neither, robots.txt missing too",
       {},
       {},
       "http://example.com:8080/robots.txt 获取失败（HTTP 404），http://example.com:8080/sitemap.xml 获取失败（HTTP 404）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Documents docs(c.docs);
    const FetchedSitemap h = FetchSitemapWith("http://example.com:8080/", docs.Fetcher(), kCodec);
    EXPECT_EQ(h.rows.ToTextArray(), c.rows);
    EXPECT_EQ(h.fetchFailure, c.failure);
    EXPECT_EQ(h.site, "http://example.com:8080");
    EXPECT_EQ(h.sitemaps, h.rows.empty() ? std::vector<Text>{} : std::vector<Text>{"http://example.com:8080/sitemap.xml"});
    EXPECT_EQ(docs.Asked(), (std::vector<std::string>{"http://example.com:8080/robots.txt",
                                                      "http://example.com:8080/sitemap.xml"}));
  }
}

// A document's address is fetched itself: no robots.txt, duplicates kept.
TEST(SiteFetch, DocumentAddressKeepsItsRows) {
  Documents docs({{"https://example.com/sitemap.xml", Urlset({"a", "a", "b"})}});
  const FetchedSitemap h = FetchSitemapWith("https://example.com/sitemap.xml", docs.Fetcher(), kCodec);
  EXPECT_EQ(h.rows.ToTextArray(), (TextArray{"a", "a", "b"}));
  EXPECT_EQ(h.site, "");
  EXPECT_EQ(h.sitemaps, std::vector<Text>{"https://example.com/sitemap.xml"});
  EXPECT_EQ(docs.Asked(), std::vector<std::string>{"https://example.com/sitemap.xml"});
}

// A robots.txt past its 500 KiB: asked for within its limit, and read no further
// whatever its fetch gives: the Sitemap line before the cut counts, the one the cut goes
// through and the one after it do not, and the part read is no failure. Each sitemap
// is asked for within the sitemap's limit.
TEST(SiteFetch, RobotsTxtIsReadUpToItsLimit) {
  std::string robots = "User-agent: *\nSitemap: /before.xml\n";
  while (robots.size() < kRobotsMaxBytes - 10) robots += "# " + std::string(60, '-') + "\n";
  robots.resize(kRobotsMaxBytes - 10, '-');
  robots += "\nSitemap: /across.xml\n";  // the cut at 500 KiB goes through it
  while (robots.size() < 600 * 1024) robots += "# " + std::string(60, '-') + "\n";
  robots += "Sitemap: /after.xml\n";
  Documents docs({{"https://example.com/robots.txt", robots},
                  {"https://example.com/before.xml", Urlset({"b"})},
                  {"https://example.com/across.xml", Urlset({"x"})},
                  {"https://example.com/after.xml", Urlset({"a"})}});
  const FetchedSitemap h = FetchSitemapWith("example.com", docs.Fetcher(), kCodec);
  EXPECT_EQ(h.fetchFailure, "");
  EXPECT_EQ(h.sitemaps, std::vector<Text>{"https://example.com/before.xml"});
  EXPECT_EQ(h.rows.ToTextArray(), TextArray{"b"});
  EXPECT_EQ(docs.Asked(), (std::vector<std::string>{"https://example.com/robots.txt", "https://example.com/before.xml"}));
  const DocumentLimit robotsLimit = docs.LimitAskedFor("https://example.com/robots.txt");
  EXPECT_EQ(robotsLimit.maxBytes, 500u * 1024u);
  EXPECT_TRUE(robotsLimit.cutAtLimit);
  EXPECT_EQ(robotsLimit.deadline, std::chrono::seconds(60));
  const DocumentLimit sitemapLimit = docs.LimitAskedFor("https://example.com/before.xml");
  EXPECT_EQ(sitemapLimit.maxBytes, 50u * 1024u * 1024u);
  EXPECT_FALSE(sitemapLimit.cutAtLimit);
  EXPECT_EQ(sitemapLimit.deadline, std::chrono::seconds(300));
}

// A download that stopped at the robots.txt's limit says so: its last line, cut in two,
// is left out.
TEST(SiteFetch, RobotsTxtCutByItsDownloadLosesItsLastLine) {
  const DocumentFetcher fetch = [](std::string_view address, const DocumentLimit&) {
    std::string body = address == "https://example.com/robots.txt" ? "Sitemap: /a.xml\nSitemap: /b.x" : Urlset({"r"});
    FetchedDocument doc{ByteBlock(body.begin(), body.end()), {}};
    doc.cut = address == "https://example.com/robots.txt";
    return doc;
  };
  const FetchedSitemap h = FetchSitemapWith("example.com", fetch, kCodec);
  EXPECT_EQ(h.sitemaps, std::vector<Text>{"https://example.com/a.xml"});
}

// A 5 MB robots.txt whose 80,000 Sitemap lines name two sitemaps: its first 500 KiB
// read, each sitemap fetched once.
TEST(SiteFetch, FiveMegabyteRobotsTxtOfDuplicateLines) {
  std::string robots;
  for (int i = 0; i < 80000; ++i) {
    std::string line = std::string("Sitemap: /") + (i % 2 == 0 ? "a" : "b") + ".xml # ";
    line.append(64 - line.size(), 'd');
    robots += line + "\n";
  }
  ASSERT_GE(robots.size(), 5000000u);
  Documents docs({{"https://example.com/robots.txt", robots},
                  {"https://example.com/a.xml", Urlset({"a1", "shared"})},
                  {"https://example.com/b.xml", Urlset({"shared", "b1"})}});
  const FetchedSitemap h = FetchSitemapWith("example.com", docs.Fetcher(), kCodec, Sequential());
  EXPECT_EQ(h.fetchFailure, "");
  EXPECT_EQ(h.sitemaps, (std::vector<Text>{"https://example.com/a.xml", "https://example.com/b.xml"}));
  EXPECT_EQ(h.rows.ToTextArray(), (TextArray{"a1", "shared", "b1"}));
  EXPECT_EQ(docs.Asked().size(), 3u);
}

// The fastest level: the documents here are large.
std::string Gzip(std::string_view data) { return intaketest::Gzip(data, 1); }

// A sitemap of `size` bytes exactly: one location, then spaces.
std::string SitemapOfSize(std::size_t size, const char* location) {
  std::string doc = Urlset({location});
  doc.resize(size, ' ');
  return doc;
}

// Documents past the sitemap's 50 MB are no sitemaps: a child that long, or one that
// inflates past the limit, is skipped with "sitemap 超过 50 MB"; one of exactly the
// limit (plain or inflated) is read. A document in hand (a dropped file) past the
// limit fails so.
TEST(SiteFetch, DocumentsPastTheSitemapLimitAreRefused) {
  const std::string tooLarge = "sitemap 超过 50 MB";
  ASSERT_EQ(SitemapTooLargeText(kSitemapMaxBytes), tooLarge);
  Documents docs({{"top", Index({"exact", "over", "exact.gz", "over.gz"})},
                  {"exact", SitemapOfSize(kSitemapMaxBytes, "e")},
                  {"over", SitemapOfSize(kSitemapMaxBytes + 1, "o")},
                  {"exact.gz", Gzip(SitemapOfSize(kSitemapMaxBytes, "eg"))},
                  {"over.gz", Gzip(SitemapOfSize(kSitemapMaxBytes + 1, "og"))}});
  const FetchedSitemap h = FetchSitemapWith("top", docs.Fetcher(), kCodec, Sequential());
  EXPECT_EQ(h.fetchFailure, "");
  EXPECT_EQ(h.rows.ToTextArray(), (TextArray{"e", "eg"}));
  ASSERT_EQ(h.skippedChildren.size(), 2u);
  EXPECT_EQ(h.skippedChildren[0].address, "over");
  EXPECT_EQ(h.skippedChildren[0].cause, tooLarge);
  EXPECT_EQ(h.skippedChildren[1].address, "over.gz");
  EXPECT_EQ(h.skippedChildren[1].cause, tooLarge);

  const std::string over = SitemapOfSize(kSitemapMaxBytes + 1, "d");
  const FetchedSitemap dropped =
      FetchSitemapBody("sitemap.xml", ByteBlock(over.begin(), over.end()), docs.Fetcher(), kCodec);
  EXPECT_EQ(dropped.fetchFailure, tooLarge);
  EXPECT_TRUE(dropped.rows.empty());
}

std::vector<std::string> Children(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(std::string("c").append(std::to_string(i)));
  return out;
}

// Progress one document at a time: the start, the index with its children known, each child.
TEST(SiteFetch, ProgressCountsDocumentsAsTheyBecomeKnown) {
  std::map<std::string, std::string> map{{"top", Index(Children(3))}, {"c0", Urlset({"x"})}, {"c2", Urlset({"y"})}};
  Documents docs(map);
  std::vector<std::pair<std::size_t, std::size_t>> seen;
  FetchControl control = Sequential();
  control.progress = [&](const FetchProgress& p) { seen.emplace_back(p.done, p.total); };
  const FetchedSitemap h = FetchSitemapWith("top", docs.Fetcher(), kCodec, control);
  EXPECT_EQ(h.rows.ToTextArray(), (TextArray{"x", "y"}));
  using P = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(seen, (P{{0, 1}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));  // the missing child counts as done

  // A site: robots.txt, then its two sitemaps, one an index of two.
  Documents site({{"https://s.example/robots.txt", "Sitemap: /a.xml\nSitemap: /i.xml\n"},
                  {"https://s.example/a.xml", Urlset({"a"})},
                  {"https://s.example/i.xml", Index({"https://s.example/c.xml", "https://s.example/d.xml"})},
                  {"https://s.example/c.xml", Urlset({"c"})},
                  {"https://s.example/d.xml", Urlset({"d"})}});
  seen.clear();
  const FetchedSitemap s = FetchSitemapWith("s.example", site.Fetcher(), kCodec, control);
  EXPECT_EQ(s.rows.ToTextArray(), (TextArray{"a", "c", "d"}));
  EXPECT_EQ(seen, (P{{0, 1}, {1, 3}, {2, 3}, {3, 5}, {4, 5}, {5, 5}}));
}

// A fetcher whose children wait until `width` of them are in flight, then all go on:
// the fetch must have that many out at once, and never more.
class Gate {
 public:
  explicit Gate(std::size_t width) : width_(width) {}
  // Waits (bounded, so a fetch that fetches fewer at once fails instead of hanging).
  void Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++inFlight_;
    maxInFlight_ = std::max(maxInFlight_, inFlight_);
    if (++waiting_ == width_) {
      waiting_ = 0;
      ++round_;
      changed_.notify_all();
    } else {
      const std::size_t round = round_;
      if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return round_ != round || open_; })) timedOut_ = true;
    }
  }
  void Leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    --inFlight_;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::size_t maxInFlight() {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxInFlight_;
  }
  bool timedOut() {
    std::lock_guard<std::mutex> lock(mutex_);
    return timedOut_;
  }

 private:
  std::size_t width_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t inFlight_ = 0, maxInFlight_ = 0, waiting_ = 0, round_ = 0;
  bool open_ = false, timedOut_ = false;
};

TEST(SiteFetch, IndexChildrenFourAtOnceInTheIndexOrder) {
  Gate gate(4);
  const DocumentFetcher fetch = [&](std::string_view address, const DocumentLimit&) {
    if (address == "top") return FetchedDocument{[] { const std::string d = Index(Children(12)); return ByteBlock(d.begin(), d.end()); }(), {}};
    gate.Enter();
    const std::string d = Urlset({(std::string(address) + "-a").c_str(), (std::string(address) + "-b").c_str()});
    gate.Leave();
    return FetchedDocument{ByteBlock(d.begin(), d.end()), {}};
  };
  const FetchedSitemap h = FetchSitemapWith("top", fetch, kCodec);
  EXPECT_FALSE(gate.timedOut());
  EXPECT_EQ(gate.maxInFlight(), 4u);
  TextArray expected;
  for (const std::string& c : Children(12)) {
    expected.push_back(c + "-a");
    expected.push_back(c + "-b");
  }
  EXPECT_EQ(h.rows.ToTextArray(), expected);
}

// A cancel while four children are in flight: they finish, none more is asked for,
// and the fetch comes back cancelled with nothing in it.
TEST(SiteFetch, CancelStartsNoFurtherRequest) {
  http::Cancellation cancel;
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t entered = 0;
  bool released = false;
  std::vector<std::string> asked;
  const DocumentFetcher fetch = [&](std::string_view address, const DocumentLimit&) {
    std::unique_lock<std::mutex> lock(mutex);
    asked.emplace_back(address);
    if (address == "top") {
      const std::string d = Index(Children(12));
      return FetchedDocument{ByteBlock(d.begin(), d.end()), {}};
    }
    if (++entered == 4) {
      cancel.Cancel();  // as the user does while the four are out
      released = true;
      changed.notify_all();
    }
    changed.wait(lock, [&] { return released; });
    const std::string d = Urlset({"x"});
    return FetchedDocument{ByteBlock(d.begin(), d.end()), {}};
  };
  std::vector<FetchProgress> seen;
  FetchControl control;
  control.cancel = &cancel;
  control.progress = [&](const FetchProgress& p) { seen.push_back(p); };
  const FetchedSitemap h = FetchSitemapWith("top", fetch, kCodec, control);
  EXPECT_TRUE(h.cancelled);
  EXPECT_TRUE(h.rows.empty());
  EXPECT_TRUE(h.matches.empty());
  EXPECT_TRUE(h.skippedChildren.empty());
  EXPECT_EQ(h.fetchFailure, "");
  EXPECT_EQ(asked.size(), 5u);  // the index and the four in flight
  ASSERT_EQ(seen.size(), 2u);   // the start and the index; nothing after the cancel
  EXPECT_EQ(seen[1].done, 1u);
  EXPECT_EQ(seen[1].total, 13u);
}

TEST(SiteFetch, CancelBeforeTheStartFetchesNothing) {
  http::Cancellation cancel;
  cancel.Cancel();
  Documents docs(std::map<std::string, std::string>{{"https://example.com/robots.txt", "Sitemap: /a.xml\n"}});
  FetchControl control;
  control.cancel = &cancel;
  const FetchedSitemap h = FetchSitemapWith("example.com", docs.Fetcher(), kCodec, control);
  EXPECT_TRUE(h.cancelled);
  EXPECT_EQ(h.site, "https://example.com");
  EXPECT_TRUE(docs.Asked().empty());
}

// Running out of memory on a fetching thread comes out of the fetch, after its
// threads are done, where the download turns it into a failure.
TEST(SiteFetch, ExceptionOnAFetchingThreadComesOut) {
  std::atomic<int> calls{0};
  const DocumentFetcher fetch = [&](std::string_view address, const DocumentLimit&) -> FetchedDocument {
    ++calls;
    if (address == "top") {
      const std::string d = Index(Children(9));
      return FetchedDocument{ByteBlock(d.begin(), d.end()), {}};
    }
    if (address == "c2") throw std::bad_alloc();
    const std::string d = Urlset({"x"});
    return FetchedDocument{ByteBlock(d.begin(), d.end()), {}};
  };
  EXPECT_THROW((void)FetchSitemapWith("top", fetch, kCodec), std::bad_alloc);
  EXPECT_LE(calls.load(), 10);
}

}  // namespace
