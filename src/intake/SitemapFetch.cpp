// Fetching a sitemap (an index's children a few at once, a site's sitemaps through its
// robots.txt) and turning the locations into rows in document order.
#include "intake/SitemapFetch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "intake/SiteAddress.h"
#include "intake/SitemapGunzip.h"

namespace {

constexpr std::string_view kNestedIndex = "又是一个sitemap索引，不再继续获取";
// The bytes of the documents searched at once. A search holds its document and makes
// about as many bytes again (its locations and matches): four sitemaps of 50 MB searched
// side by side would pass 400 MB of this 32-bit program's memory, so a large one is
// searched on its own, while small ones go side by side.
constexpr std::size_t kSearchBytesAtOnce = std::size_t{64} << 20;
constexpr std::string_view kGzipUnreadable = "gzip 数据无法解压";

std::string_view View(const ByteBlock& body) {
  return std::string_view(reinterpret_cast<const char*>(body.data()), body.size());
}

// A sitemap's body within its limit, a gzip one inflated in place: why it is no
// document, or empty.
Text Checked(ByteBlock& body, std::size_t maxBytes) {
  if (body.size() > maxBytes) return SitemapTooLargeText(maxBytes);
  if (!LooksGzipped(View(body))) return {};
  GunzipResult inflated = Gunzip(View(body), maxBytes);
  switch (inflated.failure) {
    case GunzipFailure::kNone:
      body = std::move(inflated.bytes);
      return {};
    case GunzipFailure::kTooLarge:
      return SitemapTooLargeText(maxBytes);
    case GunzipFailure::kNoMemory:
      return Text(kOutOfMemory);
    case GunzipFailure::kUnreadable:
      break;
  }
  return Text(kGzipUnreadable);
}

// A robots.txt's body: its first maxBytes (a gzip one inflated that far); cut says the
// file went on past them.
Text TakenRobots(ByteBlock& body, std::size_t maxBytes, bool& cut) {
  if (LooksGzipped(View(body))) {
    GunzipResult start = GunzipStart(View(body), maxBytes);
    if (start.failure == GunzipFailure::kNoMemory) return Text(kOutOfMemory);
    if (!start.ok) return Text(kGzipUnreadable);
    cut = cut || start.bytes.size() >= maxBytes;
    body = std::move(start.bytes);
  }
  if (body.size() > maxBytes) {
    body.resize(maxBytes);
    cut = true;
  }
  return {};
}

// One document read: why it failed, or its locations.
struct DocumentRead {
  Text cause;
  DocumentLocations found;
};

// The rows of a fetch, each location once when asked: each document's locations and
// matches are kept as they came and joined once, at the end, into blocks taken at their
// whole size. Grown one document at a time instead, the rows' block would be copied into
// one twice its size as it filled (with four sitemaps of 50 MB, a copy of 100 MB
// beside the 100 MB it copies).
class RowSink {
 public:
  RowSink(FetchedSitemap& fetched, bool eachOnce)
      : fetched_(fetched), eachOnce_(eachOnce), seen_(0, RowHash{&fetched.rows}, RowEqual{&fetched.rows}) {}

  void Add(DocumentLocations& found) { parts_.push_back(std::move(found)); }

  // Puts every document's locations into the fetch's rows and its matches into the
  // fetch's matches, in order, each document's let go as soon as it is in.
  void Finish() {
    std::size_t count = 0, bytes = 0, matches = 0;
    for (const DocumentLocations& part : parts_) {
      count += part.locations.size();
      for (std::size_t i = 0; i < part.locations.size(); ++i) bytes += part.locations[i].size();
      matches += part.matches.size();
    }
    fetched_.matches.reserve(fetched_.matches.size() + matches);
    if (!eachOnce_ && parts_.size() == 1 && fetched_.rows.empty()) {
      fetched_.matches.insert(fetched_.matches.end(), parts_[0].matches.begin(), parts_[0].matches.end());
      fetched_.rows = std::move(parts_[0].locations);
      parts_.clear();
      return;
    }
    fetched_.rows.Reserve(fetched_.rows.size() + count, bytes);
    for (DocumentLocations& part : parts_) {
      fetched_.matches.insert(fetched_.matches.end(), part.matches.begin(), part.matches.end());
      for (std::size_t i = 0; i < part.locations.size(); ++i) {
        fetched_.rows.Add(part.locations[i]);
        if (eachOnce_ && !seen_.insert(fetched_.rows.size() - 1).second) fetched_.rows.RemoveLast();
      }
      // Moved out and destroyed: an assignment would leave the text block in place.
      const DocumentLocations done = std::move(part);
    }
    parts_.clear();
  }

 private:
  // The set holds row numbers and looks at the rows themselves, so no text is copied.
  struct RowHash {
    const PackedTexts* rows;
    std::size_t operator()(std::size_t i) const { return std::hash<std::string_view>{}((*rows)[i]); }
  };
  struct RowEqual {
    const PackedTexts* rows;
    bool operator()(std::size_t a, std::size_t b) const { return (*rows)[a] == (*rows)[b]; }
  };
  FetchedSitemap& fetched_;
  bool eachOnce_;
  std::vector<DocumentLocations> parts_;
  std::unordered_set<std::size_t, RowHash, RowEqual> seen_;
};

class SitemapFetcher {
 public:
  SitemapFetcher(const DocumentFetcher& fetch, const LocationCodec& codec, const FetchControl& control)
      : fetch_(fetch), codec_(codec), control_(control) {}

  [[nodiscard]] bool Cancelled() const { return control_.cancel && control_.cancel->cancelled(); }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_ = {0, 1};
    Report();
  }

  // Fetches and inflates one sitemap, unless cancelled; the cause of a failure, or empty.
  Text Fetch(std::string_view address, ByteBlock& body) {
    FetchedDocument doc = FetchWithin(address, control_.sitemapLimit);
    if (!doc.failure.empty()) return doc.failure;
    body = std::move(doc.body);
    return Checked(body, control_.sitemapLimit.maxBytes);
  }

  // Fetches the first part of a robots.txt, unless cancelled (see TakenRobots).
  Text FetchRobots(std::string_view address, ByteBlock& body, bool& cut) {
    FetchedDocument doc = FetchWithin(address, control_.robotsLimit);
    if (!doc.failure.empty()) return doc.failure;
    body = std::move(doc.body);
    cut = doc.cut;
    return TakenRobots(body, control_.robotsLimit.maxBytes, cut);
  }

  [[nodiscard]] const DocumentLimit& robotsLimit() const { return control_.robotsLimit; }

  // One document fetched and searched and counted as done; an index's children are
  // counted as known with it when they will be fetched.
  DocumentRead Read(std::string_view address, bool followsIndex) {
    ByteBlock body;
    Text cause = Fetch(address, body);
    return Search(std::move(cause), body, followsIndex);
  }

  // The same for a document already in hand (gzip or plain).
  DocumentRead ReadBody(ByteBlock& body, bool followsIndex) {
    Text cause = Checked(body, control_.sitemapLimit.maxBytes);
    return Search(std::move(cause), body, followsIndex);
  }

  // A document done, and the documents it makes known.
  void Finished(std::size_t known) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++progress_.done;
    progress_.total += known;
    Report();
  }

  // Reads every address, up to `parallel` at once, and hands each read to consume in
  // the addresses' order as soon as it and those before it are in. Stops early on a
  // cancel. An exception on a fetching thread comes out here, after all have stopped.
  template <typename Consume>
  void ReadEach(const std::vector<Text>& addresses, bool followsIndex, Consume&& consume) {
    Batch batch(addresses.size());
    auto work = [&] {
      for (;;) {
        std::size_t i;
        {
          std::lock_guard<std::mutex> lock(batch.mutex);
          if (batch.stop || Cancelled() || batch.next >= addresses.size()) break;
          i = batch.next++;
        }
        try {
          DocumentRead read = Read(addresses[i], followsIndex);
          std::lock_guard<std::mutex> lock(batch.mutex);
          batch.slots[i].read = std::move(read);
          batch.slots[i].ready = true;
        } catch (...) {
          std::lock_guard<std::mutex> lock(batch.mutex);
          if (!batch.error) batch.error = std::current_exception();
          batch.stop = true;
          batch.slots[i].ready = true;
        }
        batch.changed.notify_all();
      }
      std::lock_guard<std::mutex> lock(batch.mutex);
      ++batch.workersDone;
      batch.changed.notify_all();
    };
    const std::size_t wanted = std::min(maxRequests_, addresses.size());
    Workers workers(batch);
    for (std::size_t k = 0; k < wanted; ++k) {
      try {
        workers.threads.emplace_back(work);
      } catch (...) {
        break;  // no more threads to be had: those running share the work
      }
    }
    if (workers.threads.empty()) work();  // not even one: read them all here, then hand them on
    const std::size_t running = std::max<std::size_t>(workers.threads.size(), 1);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      std::unique_lock<std::mutex> lock(batch.mutex);
      batch.changed.wait(lock, [&] { return batch.slots[i].ready || batch.workersDone == running || batch.stop; });
      if (batch.stop || !batch.slots[i].ready) break;
      DocumentRead read = std::move(batch.slots[i].read);
      batch.slots[i].read = DocumentRead();
      lock.unlock();
      consume(i, read);
    }
    workers.JoinAll();
    if (batch.error) std::rethrow_exception(batch.error);
  }

 private:
  FetchedDocument FetchWithin(std::string_view address, const DocumentLimit& limit) {
    const RequestSlot slot(*this);
    if (Cancelled()) return FetchedDocument{{}, Text(kFetchCancelled)};
    return fetch_(address, limit);
  }

  // One of the `parallel` requests allowed out at once, across nested batches (a site's
  // sitemaps and an index's children), held for the request only.
  class RequestSlot {
   public:
    explicit RequestSlot(SitemapFetcher& h) : h_(h) {
      std::unique_lock<std::mutex> lock(h_.slotMutex_);
      h_.slotFreed_.wait(lock, [&] { return h_.requestsOut_ < h_.maxRequests_; });
      ++h_.requestsOut_;
    }
    ~RequestSlot() {
      {
        std::lock_guard<std::mutex> lock(h_.slotMutex_);
        --h_.requestsOut_;
      }
      h_.slotFreed_.notify_one();
    }
    RequestSlot(const RequestSlot&) = delete;
    RequestSlot& operator=(const RequestSlot&) = delete;

   private:
    SitemapFetcher& h_;
  };

  struct Slot {
    DocumentRead read;
    bool ready = false;
  };
  struct Batch {
    explicit Batch(std::size_t n) : slots(n) {}
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot> slots;
    std::size_t next = 0;
    std::size_t workersDone = 0;
    bool stop = false;
    std::exception_ptr error;
  };
  // Joins the batch's threads however the consuming loop is left; leaving it early
  // (an exception while rows are added) stops them first.
  struct Workers {
    explicit Workers(Batch& b) : batch(b) {}
    ~Workers() {
      {
        std::lock_guard<std::mutex> lock(batch.mutex);
        batch.stop = true;
      }
      JoinAll();
    }
    void JoinAll() {
      for (std::thread& t : threads) {
        if (t.joinable()) t.join();
      }
    }
    Batch& batch;
    std::vector<std::thread> threads;
  };

  // A turn to search a document of some bytes: it waits while others are searched and
  // it would take the bytes searched at once past kSearchBytesAtOnce.
  class SearchTurn {
   public:
    SearchTurn(SitemapFetcher& h, std::size_t bytes) : h_(h), bytes_(bytes) {
      std::unique_lock<std::mutex> lock(h_.searchMutex_);
      h_.searchFreed_.wait(lock, [&] {
        return h_.bytesSearched_ == 0 || h_.bytesSearched_ + bytes_ <= kSearchBytesAtOnce;
      });
      h_.bytesSearched_ += bytes_;
    }
    ~SearchTurn() {
      {
        std::lock_guard<std::mutex> lock(h_.searchMutex_);
        h_.bytesSearched_ -= bytes_;
      }
      h_.searchFreed_.notify_all();
    }
    SearchTurn(const SearchTurn&) = delete;
    SearchTurn& operator=(const SearchTurn&) = delete;

   private:
    SitemapFetcher& h_;
    std::size_t bytes_;
  };

  // Searches the document and lets it go, before the next large one takes its turn:
  // only its locations stay.
  DocumentRead Search(Text cause, ByteBlock& body, bool followsIndex) {
    DocumentRead read;
    read.cause = std::move(cause);
    if (read.cause.empty()) {
      const SearchTurn turn(*this, body.size());
      read.found = ExtractLocations(body, codec_);
      body = ByteBlock();
    }
    body = ByteBlock();  // a document that failed
    const bool childrenFollow = followsIndex && read.cause.empty() && read.found.isIndex;
    Finished(childrenFollow ? read.found.locations.size() : 0);
    return read;
  }

  // With mutex_ held, so the calls never overlap and the counts never go back.
  void Report() {
    if (control_.progress && !Cancelled()) control_.progress(progress_);
  }

  const DocumentFetcher& fetch_;
  const LocationCodec& codec_;
  const FetchControl& control_;
  std::mutex mutex_;
  FetchProgress progress_;
  const std::size_t maxRequests_ = static_cast<std::size_t>(std::max(control_.parallel, 1));
  std::mutex slotMutex_;
  std::condition_variable slotFreed_;
  std::size_t requestsOut_ = 0;
  std::mutex searchMutex_;
  std::condition_variable searchFreed_;
  std::size_t bytesSearched_ = 0;
};

std::vector<Text> AddressesOf(const PackedTexts& locations) {
  std::vector<Text> out;
  out.reserve(locations.size());
  for (std::size_t i = 0; i < locations.size(); ++i) out.emplace_back(locations[i]);
  return out;
}

// A sitemap read: its own locations, or for an index its children's, into the rows.
void AddSitemap(DocumentRead& top, SitemapFetcher& fetcher, FetchedSitemap& fetched, RowSink& rows) {
  fetched.patternRejected = fetched.patternRejected || top.found.patternRejected;
  if (!top.found.isIndex || top.found.patternRejected) {
    rows.Add(top.found);
    return;
  }
  // A sitemap index: its locations name sitemaps, whose own locations are the rows.
  const std::vector<Text> children = AddressesOf(top.found.locations);
  { const DocumentRead done = std::move(top); }  // let go (an assignment would keep the text block)
  fetcher.ReadEach(children, false, [&](std::size_t i, DocumentRead& child) {
    if (child.cause.empty() && child.found.isIndex) child.cause = kNestedIndex;
    if (!child.cause.empty()) {
      fetched.skippedChildren.push_back({children[i], std::move(child.cause)});
      return;
    }
    rows.Add(child.found);
  });
}

// A sitemap read (or not) from its address or given whole: it and, for an index, its children.
void FetchDocumentTree(std::string_view address, DocumentRead& top, SitemapFetcher& fetcher, FetchedSitemap& fetched) {
  if (!top.cause.empty()) {
    fetched.fetchFailure = std::move(top.cause);
    return;
  }
  fetched.sitemaps.emplace_back(address);
  RowSink rows(fetched, false);
  AddSitemap(top, fetcher, fetched, rows);
  rows.Finish();
}

// A site: robots.txt's sitemaps, or its /sitemap.xml, merged with each location once.
void FetchSiteTree(const Text& root, SitemapFetcher& fetcher, FetchedSitemap& fetched) {
  fetched.site = root;
  const Text robotsAddress = SiteDocument(root, "robots.txt");
  std::vector<Text> sitemaps;
  ByteBlock body;
  bool cut = false;
  const Text robotsCause = fetcher.FetchRobots(robotsAddress, body, cut);
  if (robotsCause.empty()) {
    sitemaps = RobotsSitemaps(RobotsWithin(View(body), fetcher.robotsLimit().maxBytes, cut), root);
  }
  body = ByteBlock();
  RowSink rows(fetched, true);
  if (!sitemaps.empty()) {
    fetcher.Finished(sitemaps.size());
    fetcher.ReadEach(sitemaps, true, [&](std::size_t i, DocumentRead& read) {
      if (!read.cause.empty()) {
        fetched.skippedChildren.push_back({sitemaps[i], std::move(read.cause)});
        return;
      }
      fetched.sitemaps.push_back(sitemaps[i]);
      AddSitemap(read, fetcher, fetched, rows);
    });
    rows.Finish();
    return;
  }
  fetcher.Finished(1);
  const Text fallback = SiteDocument(root, "sitemap.xml");
  DocumentRead read = fetcher.Read(fallback, true);
  if (!read.cause.empty()) {
    const Text robotsPart = robotsCause.empty() ? ConcatText(robotsAddress, " 里没有 Sitemap 行")
                                                : ConcatText(robotsAddress, " 获取失败（", robotsCause, "）");
    fetched.fetchFailure = ConcatText(robotsPart, "，", fallback, " 获取失败（", read.cause, "）");
    return;
  }
  fetched.sitemaps.push_back(fallback);
  AddSitemap(read, fetcher, fetched, rows);
  rows.Finish();
}

// A cancelled fetch tells nothing but that.
FetchedSitemap Finish(FetchedSitemap& fetched, const SitemapFetcher& fetcher) {
  if (fetcher.Cancelled()) {
    FetchedSitemap cancelled;
    cancelled.cancelled = true;
    cancelled.site = fetched.site;
    return cancelled;
  }
  return std::move(fetched);
}

}  // namespace

FetchedSitemap FetchSitemapWith(std::string_view address, const DocumentFetcher& fetch, const LocationCodec& codec,
                              const FetchControl& control) {
  FetchedSitemap fetched;
  SitemapFetcher fetcher(fetch, codec, control);
  fetcher.Start();
  const Text root = SiteRoot(address);
  if (root.empty()) {
    DocumentRead top = fetcher.Read(address, true);
    FetchDocumentTree(address, top, fetcher, fetched);
  } else {
    FetchSiteTree(root, fetcher, fetched);
  }
  return Finish(fetched, fetcher);
}

FetchedSitemap FetchSitemapBody(std::string_view name, ByteBlock body, const DocumentFetcher& fetch,
                                  const LocationCodec& codec, const FetchControl& control) {
  FetchedSitemap fetched;
  SitemapFetcher fetcher(fetch, codec, control);
  fetcher.Start();
  DocumentRead top = fetcher.ReadBody(body, true);
  FetchDocumentTree(name, top, fetcher, fetched);
  return Finish(fetched, fetcher);
}
