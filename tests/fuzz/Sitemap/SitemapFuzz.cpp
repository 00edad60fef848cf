// The sitemap's way to rows over arbitrary documents: gzip detection and inflation,
// the encoding (marks, declaration, UTF-16), the location search, the index test,
// XML decoding of each location, and one level of children for an index. Every child
// address fetches the same document again, so an index finds its children to be
// indexes too, and a gzip document comes back from each child as well. The fast way
// (the tag scan, plain locations copied) must give exactly what the full way (Boost.Regex,
// every location decoded) gives. The same bytes also go through the site-address test
// and the robots.txt reader.
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "base/Encoding.h"
#include "harness/FuzzCheck.h"
#include "intake/SiteAddress.h"
#include "intake/SitemapExtract.h"
#include "intake/SitemapGunzip.h"
#include "intake/SitemapFetch.h"
#include "intake/UrlRow.h"
#include "intake/XmlText.h"

namespace {

// Stand-ins for the platform's code pages: bytes as Latin-1, and UTF-8 kept as it is.
std::string Latin1ToUtf8(std::string_view bytes, unsigned) {
  std::string out;
  for (const char c : bytes) AppendUtf8FromCodePoint(out, static_cast<unsigned char>(c));
  return out;
}

bool SameGroup(const SitemapMatch::Group& a, const SitemapMatch::Group& b) {
  return a.matched == b.matched && a.offset == b.offset && a.length == b.length;
}

bool SameMatches(const std::vector<SitemapMatch>& a, const std::vector<SitemapMatch>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameGroup(a[i].whole, b[i].whole) || !SameGroup(a[i].location, b[i].location)) return false;
  }
  return true;
}

bool SameTexts(const PackedTexts& a, const PackedTexts& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteBlock document(data, data + size);
  const LocationCodec codec{Latin1ToUtf8, [](std::string_view utf8) { return Text(utf8); }};
  std::atomic<std::size_t> fetches{0};  // an index's children are fetched on several threads
  const DocumentFetcher fetch = [&](std::string_view, const DocumentLimit&) {
    ++fetches;
    return FetchedDocument{document, {}};
  };
  const FetchedSitemap fetched = FetchSitemapWith("http://site.test/sitemap.xml", fetch, codec);
  FUZZ_CHECK(fetched.fetchFailure.empty() || fetched.rows.empty());
  FUZZ_CHECK(!fetched.cancelled && fetched.site.empty());
  for (std::size_t i = 0; i < fetched.rows.size(); ++i) {
    const std::string_view row = fetched.rows[i];
    FUZZ_CHECK(!row.empty());
    FUZZ_CHECK(TrimXmlSpace(row).size() == row.size());  // decoded and trimmed
    FUZZ_CHECK(!HasControlCharacter(row));                 // one line
  }

  // The same document inflated and searched directly says what the fetch must be:
  // a sitemap gives its own locations; an index fetches each location once, and since
  // every child is this index again, each is skipped and no row comes from them.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ByteBlock inflated = document;
  if (LooksGzipped(bytes)) {
    GunzipResult result = Gunzip(bytes);
    if (!result.ok) {
      FUZZ_CHECK(!fetched.fetchFailure.empty() && fetches == 1);
      return 0;
    }
    inflated = std::move(result.bytes);
  }
  FUZZ_CHECK(fetched.fetchFailure.empty());
  const DocumentLocations top = ExtractLocations(inflated, codec);
  const DocumentLocations full = ExtractLocations(inflated, codec, ExtractMethod::kFull);
  FUZZ_CHECK(!full.patternRejected);
  FUZZ_CHECK(top.isIndex == full.isIndex);
  FUZZ_CHECK(SameMatches(top.matches, full.matches));
  FUZZ_CHECK(SameTexts(top.locations, full.locations));
  if (top.isIndex && !top.patternRejected) {
    FUZZ_CHECK(fetches == 1 + top.locations.size());
    FUZZ_CHECK(fetched.skippedChildren.size() == top.locations.size());
    FUZZ_CHECK(fetched.rows.empty());
  } else {
    FUZZ_CHECK(fetches == 1);
    FUZZ_CHECK(SameTexts(fetched.rows, top.locations));
    FUZZ_CHECK(SameMatches(fetched.matches, top.matches));
  }

  // The two searches on the bytes as they stand, zero bytes and all.
  std::vector<SitemapMatch> scanned, searched;
  ScanLocations(bytes, scanned);
  FUZZ_CHECK(FindLocations(bytes, searched) == LocationSearch::kDone);
  FUZZ_CHECK(SameMatches(scanned, searched));

  // A site address is an http or https root; robots.txt's sitemaps come each once.
  const Text root = SiteRoot(bytes);
  FUZZ_CHECK(root.empty() || root.starts_with("http://") || root.starts_with("https://"));
  FUZZ_CHECK(root.empty() || root.find('/', root.find("//") + 2) == Text::npos);
  const std::vector<Text> sitemaps = RobotsSitemaps(bytes, "https://site.test");
  FUZZ_CHECK(std::set<Text>(sitemaps.begin(), sitemaps.end()).size() == sitemaps.size());
  for (const Text& sitemap : sitemaps) FUZZ_CHECK(!sitemap.empty());

  // The document as a site's robots.txt and as each sitemap it names (a few, so an input
  // stays quick): every location once, the sitemaps read in robots.txt's order.
  const std::string_view inflatedBytes(reinterpret_cast<const char*>(inflated.data()), inflated.size());
  const std::vector<Text> named = RobotsSitemaps(inflatedBytes, "https://site.test");
  if (named.size() <= 4) {
    const FetchedSitemap site = FetchSitemapWith("site.test", fetch, codec);
    FUZZ_CHECK(site.site == "https://site.test");
    std::set<std::string_view> rows;
    for (std::size_t i = 0; i < site.rows.size(); ++i) FUZZ_CHECK(rows.insert(site.rows[i]).second);
    if (!named.empty()) {
      FUZZ_CHECK(site.fetchFailure.empty());
      FUZZ_CHECK(site.sitemaps.size() + site.skippedChildren.size() >= named.size());
      std::size_t at = 0;
      for (const Text& used : site.sitemaps) {
        while (at < named.size() && named[at] != used) ++at;
        FUZZ_CHECK(at < named.size());
        ++at;
      }
    }
  }

  // The decoders on the document's bytes as they stand.
  (void)DetectDocumentEncoding(bytes);
  (void)IsSitemapIndex(bytes);
  const std::string decoded = DecodeXmlContent(bytes);
  FUZZ_CHECK(decoded.size() <= bytes.size() * 4);
  (void)Utf8FromUtf16Bytes(bytes, false);
  (void)Utf8FromUtf16Bytes(bytes, true);
  return 0;
}
