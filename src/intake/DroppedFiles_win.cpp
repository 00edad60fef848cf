// The dropped files' starts and whole bytes, and their fetch over the network floor's GET.
#include "intake/DroppedFiles.h"

#include <windows.h>

#include <mutex>

#include "base/Encoding.h"
#include "base/Encoding.h"
#include "base/WinHandles_win.h"
#include "intake/SitemapFetchDocument.h"
#include "intake/SitemapSniff.h"
#include "intake/UrlFile.h"

namespace {

// Turns a drop of files into one harvest, in two passes over the paths. The first reads only each
// file's start, to count the sitemaps for the progress total; the second reads each file whole and
// sends it either to the sitemap harvest or to the line reader. Both kinds of rows end up in the
// same result in the order of the paths. A cancel replaces that result with an empty one marked
// cancelled, and exceptions stop at the public harvest function.
constexpr std::string_view kFileUnread = "文件无法读取";

UniqueFile OpenForReading(const std::wstring& path) {
  // Sharing read, write and delete lets a file open in another program be read as long as that
  // program's own sharing allows it.
  return UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// At most limit bytes from the file's start; false when it cannot be opened or read.
bool ReadStart(const std::wstring& path, std::size_t limit, ByteBlock& out) {
  const UniqueFile file = OpenForReading(path);
  if (!file) return false;
  out.resize(limit);
  std::size_t got = 0;
  // ReadFile may deliver less than asked, so reading goes on until the limit or the file's end;
  // the block is then cut to what came, and a short file still succeeds.
  while (got < limit) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), out.data() + got, static_cast<DWORD>(limit - got), &read, nullptr)) return false;
    if (read == 0) break;
    got += read;
  }
  out.resize(got);
  return true;
}

// The whole file; false when it cannot be read. With a cap, no more than cap bytes of
// it (a sitemap past its limit and a byte is no sitemap, however long it goes on).
bool ReadWhole(const std::wstring& path, ByteBlock& out, std::size_t cap = 0) {
  const UniqueFile file = OpenForReading(path);
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
  if (cap > 0 && static_cast<unsigned long long>(size.QuadPart) > cap) size.QuadPart = static_cast<LONGLONG>(cap);
  // A 32-bit process: a file past 1 GB is no list this program could hold.
  if (size.QuadPart > (LONGLONG{1} << 30)) return false;
  out.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t got = 0;
  while (got < out.size()) {
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 64u << 20));
    if (!::ReadFile(file.get(), out.data() + got, want, &read, nullptr)) return false;
    if (read == 0) break;
    got += read;
  }
  out.resize(got);
  return true;
}

std::string_view View(const ByteBlock& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The name a file goes by in the messages: the last part of its path.
Text FileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring_view whole(path);
  return GbkFromUtf16(slash == std::wstring::npos ? whole : whole.substr(slash + 1));
}

// The progress of one file's fetch told as a part of the whole drop's: the documents
// of the files before it, and one for each sitemap file still to come.
class DropProgress {
 public:
  DropProgress(const FetchControl& outer, std::size_t sitemapFiles) : outer_(outer), ahead_(sitemapFiles) {}

  FetchControl ForNextFile() {
    if (ahead_ > 0) --ahead_;
    FetchControl inner;
    inner.cancel = outer_.cancel;
    inner.parallel = outer_.parallel;
    if (outer_.progress) {
      inner.progress = [this](const FetchProgress& p) {
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = p;
        outer_.progress({before_.done + p.done, before_.total + p.total + ahead_});
      };
    }
    return inner;
  }
  void FileEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    before_.done += last_.done;
    before_.total += last_.total;
    last_ = {};
  }

 private:
  const FetchControl& outer_;
  std::size_t ahead_;
  std::mutex mutex_;
  FetchProgress before_;
  FetchProgress last_;
};

void Merge(FetchedSitemap& all, FetchedSitemap& one) {
  all.patternRejected = all.patternRejected || one.patternRejected;
  all.matches.insert(all.matches.end(), one.matches.begin(), one.matches.end());
  all.rows.Append(one.rows);
  for (auto& skipped : one.skippedChildren) all.skippedChildren.push_back(std::move(skipped));
  for (auto& used : one.sitemaps) all.sitemaps.push_back(std::move(used));
}

FetchedSitemap ReadAll(const std::vector<std::wstring>& paths, const FetchControl& control) {
  const http::Cancellation* cancel = control.cancel;
  const DocumentFetcher fetch = [cancel](std::string_view a, const DocumentLimit& limit) {
    return FetchDocument(a, limit, cancel);
  };
  const LocationCodec codec{&Utf8FromCodePage, &GbkFromUtf8OrPercent};
  std::size_t sitemapFiles = 0;
  for (const std::wstring& path : paths) {
    ByteBlock start;
    if (ReadStart(path, kSitemapSniffBytes, start) && LooksLikeSitemap(View(start))) ++sitemapFiles;
  }
  DropProgress progress(control, sitemapFiles);
  FetchedSitemap all;
  PackedRowSink lines(all.rows);
  for (const std::wstring& path : paths) {
    if (cancel && cancel->cancelled()) break;
    ByteBlock bytes;
    // A file that starts as a sitemap is read no further than the sitemap's limit and
    // a byte: its fetch refuses one that is longer.
    const bool startsAsSitemap = ReadStart(path, kSitemapSniffBytes, bytes) && LooksLikeSitemap(View(bytes));
    if (!ReadWhole(path, bytes, startsAsSitemap ? kSitemapMaxBytes + 1 : 0)) {
      // A text file that cannot be opened gives no rows.
      if (paths.size() == 1) all.fetchFailure = kFileUnread;
      continue;
    }
    if (!startsAsSitemap && !LooksLikeSitemap(View(bytes))) {
      ReadUrlBytes(View(bytes), lines);
      continue;
    }
    const Text name = FileName(path);
    FetchedSitemap one = FetchSitemapBody(name, std::move(bytes), fetch, codec, progress.ForNextFile());
    progress.FileEnded();
    if (one.cancelled) break;
    if (paths.size() == 1) return one;
    if (!one.fetchFailure.empty()) {
      all.skippedChildren.push_back({name, std::move(one.fetchFailure)});
      continue;
    }
    Merge(all, one);
  }
  if (cancel && cancel->cancelled()) {
    FetchedSitemap cancelled;
    cancelled.cancelled = true;
    return cancelled;
  }
  return all;
}

}  // namespace

// Stops at the first sitemap found, leaving later files unopened.
bool DropHoldsSitemap(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    ByteBlock start;
    if (ReadStart(path, kSitemapSniffBytes, start) && LooksLikeSitemap(View(start))) return true;
  }
  return false;
}

FetchedSitemap FetchDroppedDocuments(const std::vector<std::wstring>& paths, const FetchControl& control) {
  try {
    return ReadAll(paths, control);
  } catch (...) {
    FetchedSitemap failed;
    failed.fetchFailure = Text(kOutOfMemory);
    return failed;
  }
}
