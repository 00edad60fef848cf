// The sitemap download on its own (FetchSitemapOnline, FetchDocument, the GET's progress)
// against the real sitemap server: sites found through robots.txt (a long one read up
// to its limit), an index's children fetched four at once on kept connections, progress,
// a cancel while children are in flight or a document comes in, a document that
// trickles in past its deadline, running out of memory, and the fast location search
// against the full one over the server's documents.
#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "base/Encoding.h"
#include "base/Text.h"
#include "harness/TestSupport.h"
#include "intake/SitemapFetchOnline.h"
#include "intake/SitemapFetchDocument.h"
#include "intake/SitemapLocations.h"

namespace {

const std::string kHttp = "http://sitemap.quenlo.test:18100";
const std::string kSite = "http://site.quenlo.test";

nlohmann::json GetJson(const std::string& address) {
  Text failure;
  const ByteBlock body = FetchDocument(address, &failure);
  EXPECT_EQ(failure, "") << address;
  return nlohmann::json::parse(std::string(body.begin(), body.end()), nullptr, false);
}

// Every request the server has seen on the port, as "METHOD url".
std::vector<std::string> RequestsOnPort(int port) {
  std::vector<std::string> out;
  for (const auto& r : GetJson(kHttp + "/requests")) {
    if (r.value("port", 0) == port) out.push_back(r.value("method", "") + " " + r.value("url", ""));
  }
  return out;
}

struct SkippedView {
  Text address, cause;
  bool operator==(const SkippedView&) const = default;
};
std::vector<SkippedView> Skipped(const FetchedSitemap& h) {
  std::vector<SkippedView> out;
  for (const auto& s : h.skippedChildren) out.push_back({s.address, s.cause});
  return out;
}
void PrintTo(const SkippedView& s, std::ostream* os) { *os << s.address << " (" << s.cause << ")"; }

struct SiteCase {
  const char* name;
  std::string address;
  int port;
  Text root;
  TextArray rows;
  std::vector<Text> sitemaps;
  std::vector<SkippedView> skipped;
  Text failure;
  std::vector<std::string> requests;  // on the site's port: robots.txt first, then the rest in any order
};

// robots.txt comes first; what it names is fetched several at once, in no fixed order.
std::vector<std::string> RobotsFirstRestSorted(std::vector<std::string> requests) {
  if (requests.size() > 1) std::sort(requests.begin() + 1, requests.end());
  return requests;
}

// The sites of the sitemap server, each on a port of its own (tests/peers/sitemaps.js, SITES).
TEST(SitemapFetchOnline, SiteAddressFindsItsSitemaps) {
  const std::string two = "http://sitemap.quenlo.test:18103";
  const std::string twoTls = "https://sitemap.quenlo.test:18107";
  const TextArray twoRows{kSite + "/two/1", kSite + "/two/2", kSite + "/two/shared", kSite + "/two/3"};
  const std::vector<std::string> twoRequests{"GET /robots.txt", "GET /first.xml", "GET /second-index.xml",
                                             "GET /child-x.xml", "GET /missing-child.xml"};
  const SiteCase cases[] = {
      {"robots.txt with two Sitemap lines", two, 18103, two, twoRows,
       {two + "/first.xml", two + "/second-index.xml"}, {{two + "/missing-child.xml", "HTTP 404"}}, "", twoRequests},
      {"a bare host, taken as https", "sitemap.quenlo.test:18107", 18107, twoTls, twoRows,
       {twoTls + "/first.xml", twoTls + "/second-index.xml"}, {{twoTls + "/missing-child.xml", "HTTP 404"}}, "",
       twoRequests},
      {"no Sitemap line, /sitemap.xml there", "http://sitemap.quenlo.test:18104/", 18104,
       "http://sitemap.quenlo.test:18104", {kSite + "/fallback/1", kSite + "/fallback/2"},
       {"http://sitemap.quenlo.test:18104/sitemap.xml"}, {}, "", {"GET /robots.txt", "GET /sitemap.xml"}},
      {"neither robots.txt nor /sitemap.xml", "http://sitemap.quenlo.test:18105", 18105,
       "http://sitemap.quenlo.test:18105", {}, {}, {},
       "http://sitemap.quenlo.test:18105/robots.txt 获取失败（HTTP 404），"
       "http://sitemap.quenlo.test:18105/sitemap.xml 获取失败（HTTP 404）",
       {"GET /robots.txt", "GET /sitemap.xml"}},
      {"robots.txt without Sitemap lines, no /sitemap.xml", "http://sitemap.quenlo.test:18106", 18106,
       "http://sitemap.quenlo.test:18106", {}, {}, {},
       "http://sitemap.quenlo.test:18106/robots.txt 里没有 Sitemap 行，"
       "http://sitemap.quenlo.test:18106/sitemap.xml 获取失败（HTTP 404）",
       {"GET /robots.txt", "GET /sitemap.xml"}},
      // 600 KiB, of which the first 500 are read: the Sitemap line the cut goes through
      // and the one after it are not asked for.
      {"robots.txt past 500 KiB", "http://sitemap.quenlo.test:18108", 18108, "http://sitemap.quenlo.test:18108",
       {kSite + "/big-robots/before"}, {"http://sitemap.quenlo.test:18108/before.xml"}, {}, "",
       {"GET /robots.txt", "GET /before.xml"}},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = RequestsOnPort(c.port).size();
    const FetchedSitemap h = FetchSitemapOnline(c.address);
    EXPECT_FALSE(h.cancelled);
    EXPECT_EQ(h.site, c.root);
    EXPECT_EQ(h.rows.ToTextArray(), c.rows);
    EXPECT_EQ(h.sitemaps, c.sitemaps);
    EXPECT_EQ(Skipped(h), c.skipped);
    EXPECT_EQ(testsupport::Utf8(h.fetchFailure), testsupport::Utf8(c.failure));
    std::vector<std::string> requests = RequestsOnPort(c.port);
    requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(before));
    // /sitemap.xml only when robots.txt names none.
    EXPECT_EQ(RobotsFirstRestSorted(requests), RobotsFirstRestSorted(c.requests));
  }
}

// The network floor's GET on its own: each piece that comes is told, the count only
// growing, up to the whole body (or the part a cut leaves), with the length the headers
// promise.
TEST(SitemapFetchOnline, GetTellsItsProgress) {
  struct Case {
    const char* name;
    http::DocumentLimit limit;
    bool cut;
  };
  const Case cases[] = {
      {"whole", {kSitemapMaxBytes, false, std::chrono::seconds(60)}, false},
      {"cut at 1 MB", {std::size_t{1} << 20, true, std::chrono::seconds(60)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<http::GetProgress> seen;
    const http::GotDocument got = http::GetDocument(kHttp + "/big.xml", c.limit, nullptr,
                                                    [&](const http::GetProgress& p) { seen.push_back(p); });
    ASSERT_EQ(got.failure, http::GetFailure::kNone) << got.cause;
    EXPECT_EQ(got.cut, c.cut);
    if (c.cut) {
      EXPECT_EQ(got.body.size(), c.limit.maxBytes);
    }
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].received, seen[i - 1].received);
    EXPECT_EQ(seen.back().received, got.body.size());
    const std::size_t length = seen.front().length;
    EXPECT_GT(length, std::size_t{10} << 20);  // the document's 12 MB
    for (const http::GetProgress& p : seen) EXPECT_EQ(p.length, length);
    if (!c.cut) {
      EXPECT_EQ(length, got.body.size());
    }
  }
}

// A full sitemap address is fetched itself, robots.txt unasked.
TEST(SitemapFetchOnline, DocumentAddressAsBefore) {
  const FetchedSitemap h = FetchSitemapOnline(kHttp + "/three.xml");
  EXPECT_EQ(h.rows.ToTextArray(), (TextArray{kSite + "/1.html", kSite + "/2.html", kSite + "/3.html"}));
  EXPECT_EQ(h.site, "");
  EXPECT_EQ(h.sitemaps, std::vector<Text>{kHttp + "/three.xml"});
  for (const std::string& r : RequestsOnPort(18100)) EXPECT_EQ(r.find("robots.txt"), std::string::npos) << r;
}

struct GateState {
  int inFlight = 0, maxInFlight = 0, held = 0;
  std::vector<std::pair<std::string, int>> children;  // name, connection
};
// A gate of the test's own: the server keeps every gate it has seen for its lifetime.
std::string NewGateKey(const std::string& kind) {
  return kind + "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

GateState ReadGate(const std::string& key) {
  const nlohmann::json j = GetJson(kHttp + "/gate/" + key + "/state");
  GateState s;
  s.inFlight = j.value("inFlight", -1);
  s.maxInFlight = j.value("maxInFlight", -1);
  s.held = j.value("held", -1);
  for (const auto& c : j["children"]) s.children.emplace_back(c.value("name", ""), c.value("conn", 0));
  return s;
}

// The fetch on a thread of its own; when it has not come back in time (a fetch that
// never has four out at once would wait at the gate for ever), the gate is opened.
FetchedSitemap FetchThroughGate(const std::string& key, const std::string& address, const FetchControl& control,
                                  bool* cameBack) {
  std::packaged_task<FetchedSitemap()> task([&] { return FetchSitemapOnline(address, control); });
  std::future<FetchedSitemap> result = task.get_future();
  std::thread runner(std::move(task));
  *cameBack = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!*cameBack) (void)GetJson(kHttp + "/gate/" + key + "/release");
  runner.join();
  return result.get();
}

// Eight children, each held until four are waiting: the fetch has exactly four out at
// once, over at most four connections it keeps, and the rows come in the index's order.
TEST(SitemapFetchOnline, IndexChildrenFourAtOnceOnKeptConnections) {
  const std::string key = NewGateKey("four");
  std::mutex mutex;
  std::vector<FetchProgress> seen;
  FetchControl control;
  control.progress = [&](const FetchProgress& p) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(p);
  };
  bool cameBack = false;
  const FetchedSitemap h =
      FetchThroughGate(key, kHttp + "/gate/" + key + "/index.xml?children=8", control, &cameBack);
  ASSERT_TRUE(cameBack) << "the children were not fetched four at once";
  TextArray expected;
  for (int i = 0; i < 8; ++i) {
    for (const char* part : {"-a", "-b"}) expected.push_back(kSite + "/gate/" + key + "/child-" + std::to_string(i) + part);
  }
  EXPECT_EQ(h.rows.ToTextArray(), expected);
  EXPECT_TRUE(h.skippedChildren.empty());

  const GateState gate = ReadGate(key);
  EXPECT_EQ(gate.maxInFlight, 4);
  ASSERT_EQ(gate.children.size(), 8u);
  std::set<int> connections;
  for (const auto& child : gate.children) connections.insert(child.second);
  // Four at once need four connections; more would mean a child had one of its own.
  EXPECT_EQ(connections.size(), 4u) << "children on connections that were not kept";

  // Progress: the start, the index with its eight children, then each child once.
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen[0].done, 0u);
  EXPECT_EQ(seen[0].total, 1u);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].done, i);
    EXPECT_EQ(seen[i].total, 9u);
  }
}

// A cancel while four children are held at the server: those four end, no further
// child is asked for (the server's record, read after the fetch came back, shows the
// four alone), the fetch comes back cancelled and empty, and no progress follows.
TEST(SitemapFetchOnline, CancelMidIndexStartsNoFurtherRequest) {
  const std::string key = NewGateKey("held");
  http::Cancellation cancel;
  std::mutex mutex;
  std::vector<FetchProgress> seen;
  bool progressAfterCancel = false;
  FetchControl control;
  control.cancel = &cancel;
  control.progress = [&](const FetchProgress& p) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(p);
    if (cancel.cancelled()) progressAfterCancel = true;
  };
  std::packaged_task<FetchedSitemap()> task(
      [&] { return FetchSitemapOnline(kHttp + "/gate/" + key + "/index.xml?children=12", control); });
  std::future<FetchedSitemap> result = task.get_future();
  std::thread runner(std::move(task));

  // Until the server holds four children (each look is a request of its own).
  GateState gate;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((gate = ReadGate(key)).held < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(gate.held, 4);
  cancel.Cancel();
  (void)GetJson(kHttp + "/gate/" + key + "/release");
  const bool cameBack = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  runner.join();
  ASSERT_TRUE(cameBack);
  const FetchedSitemap h = result.get();
  EXPECT_TRUE(h.cancelled);
  EXPECT_TRUE(h.rows.empty());
  EXPECT_EQ(h.fetchFailure, "");

  const GateState after = ReadGate(key);
  EXPECT_EQ(after.children.size(), 4u);
  EXPECT_EQ(after.inFlight, 0);
  EXPECT_FALSE(progressAfterCancel);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[1].total, 13u);
}

// A cancel while a document comes in: the fetch comes back at once, the download
// stops at the next piece that comes, though the server has not ended the document,
// and the connection is given up.
TEST(SitemapFetchOnline, CancelStopsADownloadInFlight) {
  const std::string key = NewGateKey("trickle");
  const std::string base = kHttp + "/trickle/" + key;
  http::Cancellation cancel;
  FetchControl control;
  control.cancel = &cancel;
  std::packaged_task<FetchedSitemap()> task([&] { return FetchSitemapOnline(base + ".xml", control); });
  std::future<FetchedSitemap> result = task.get_future();
  std::thread runner(std::move(task));
  auto waitFor = [&](const char* field, auto want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    nlohmann::json state;
    while ((state = GetJson(base + "/state"))[field] != want && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return state[field] == want;
  };
  EXPECT_TRUE(waitFor("sent", 1));  // the request is in and its first entry out
  cancel.Cancel();
  (void)GetJson(base + "/more");  // the next piece, which the download waits for
  const bool cameBack = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!cameBack) (void)GetJson(base + "/end");
  runner.join();
  ASSERT_TRUE(cameBack) << "the download went on after the cancel";
  EXPECT_TRUE(result.get().cancelled);
  EXPECT_TRUE(waitFor("closedEarly", true));
  EXPECT_EQ(GetJson(base + "/state")["ended"], false);
}

// A sitemap that trickles in, an entry every half second for ever: the download ends at
// its deadline with the failure that says so, and stops reading at the next entry, so
// the server sees the connection given up.
TEST(SitemapFetchOnline, ATrickleEndsAtTheDeadline) {
  const std::string key = NewGateKey("forever");
  const std::string base = kHttp + "/trickle/" + key;
  FetchControl control;
  control.sitemapLimit.deadline = std::chrono::seconds(3);
  const auto started = std::chrono::steady_clock::now();
  const FetchedSitemap h = FetchSitemapOnline(base + ".xml?everyMs=500", control);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(testsupport::Utf8(h.fetchFailure), testsupport::Utf8("下载超时：超过 3 秒"));
  EXPECT_TRUE(h.rows.empty());
  EXPECT_GE(took, std::chrono::milliseconds(2900));
  // It ends at the deadline, not when the server stops (it never does).
  EXPECT_LT(took, std::chrono::seconds(10));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  nlohmann::json state;
  while ((state = GetJson(base + "/state"))["closedEarly"] != true && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(state["closedEarly"], true);
  EXPECT_GE(state["sent"].get<int>(), 5);  // it did trickle
}

// A gzip sitemap that inflates to 1.9 GB, inside a limit raised to 2,000 MB: this 32-bit
// process has no block of that size, and the fetch says so, not that the data could
// not be inflated.
TEST(SitemapFetchOnline, RunningOutOfMemoryReadsAsSuch) {
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_RLE), Z_OK);
  const std::string start = "<urlset><url><loc>http://site.quenlo.test/bomb</loc></url>";
  std::vector<std::uint8_t> spaces(std::size_t{1} << 20, ' ');
  std::string packed(std::size_t{4} << 20, '\0');
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(start.data()));
  z.avail_in = static_cast<uInt>(start.size());
  ASSERT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
  for (int i = 0; i < 1900; ++i) {
    z.next_in = spaces.data();
    z.avail_in = static_cast<uInt>(spaces.size());
    ASSERT_EQ(deflate(&z, i == 1899 ? Z_FINISH : Z_NO_FLUSH), i == 1899 ? Z_STREAM_END : Z_OK);
    ASSERT_GT(z.avail_out, 0u);
  }
  packed.resize(z.total_out);
  deflateEnd(&z);

  FetchControl control;
  control.sitemapLimit.maxBytes = std::size_t{2000} << 20;
  const LocationCodec codec{&Utf8FromCodePage, &GbkFromUtf8OrPercent};
  const FetchedSitemap h = FetchSitemapBody(
      "bomb.xml.gz", ByteBlock(packed.begin(), packed.end()),
      [](std::string_view, const DocumentLimit&) { return FetchedDocument{}; }, codec, control);
  EXPECT_EQ(testsupport::Utf8(h.fetchFailure), testsupport::Utf8("内存不足"));
  EXPECT_TRUE(h.rows.empty());
}

// The fast search and decoding against the full one with the platform's code pages,
// over every kind of document the server has.
TEST(SitemapFetchOnline, FastAndFullExtractionAgree) {
  const LocationCodec codec{&Utf8FromCodePage, &GbkFromUtf8OrPercent};
  for (const char* path : {"/three.xml", "/multiline.xml", "/upper.xml", "/entity.xml", "/empty-loc.xml",
                           "/unclosed.xml", "/truncated.xml", "/zero.xml", "/utf8bom.xml", "/utf8.xml", "/utf16le.xml",
                           "/utf16be.xml", "/gbk.xml", "/index.xml", "/big.xml"}) {
    SCOPED_TRACE(path);
    Text failure;
    const ByteBlock body = FetchDocument(kHttp + path, &failure);
    ASSERT_EQ(failure, "");
    const DocumentLocations fast = ExtractLocations(body, codec);
    const DocumentLocations full = ExtractLocations(body, codec, ExtractMethod::kFull);
    EXPECT_EQ(fast.isIndex, full.isIndex);
    ASSERT_EQ(fast.matches.size(), full.matches.size());
    for (std::size_t i = 0; i < fast.matches.size(); ++i) {
      EXPECT_EQ(fast.matches[i].whole.offset, full.matches[i].whole.offset);
      EXPECT_EQ(fast.matches[i].whole.length, full.matches[i].whole.length);
      EXPECT_EQ(fast.matches[i].location.offset, full.matches[i].location.offset);
      EXPECT_EQ(fast.matches[i].location.length, full.matches[i].location.length);
    }
    EXPECT_EQ(fast.locations.ToTextArray(), full.locations.ToTextArray());
    EXPECT_FALSE(fast.locations.empty());
  }
}

}  // namespace
