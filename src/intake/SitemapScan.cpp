// The location search without a regular-expression engine: the expression is two fixed
// tags and the shortest run between them, so looking for each '<' and comparing the
// four bytes behind it finds exactly what the engine finds, in a fraction of the time.
#include "intake/ByteSearch.h"
#include "intake/SitemapExtract.h"

namespace {

// ASCII letters fold to lower case with 0x20, and no other byte folds to one of them.
bool IsTag(const char* at, std::string_view tagLower) {
  for (std::size_t i = 0; i < tagLower.size(); ++i) {
    const char c = at[i];
    const char want = tagLower[i];
    if (c != want && !(want >= 'a' && want <= 'z' && c == want - 'a' + 'A')) return false;
  }
  return true;
}

// The first tag (any case) at or behind from, or end.
const char* FindTag(const char* from, const char* end, std::string_view tagLower) {
  const std::size_t n = tagLower.size();
  if (end - from < static_cast<std::ptrdiff_t>(n)) return end;
  const char* const last = end - (n - 1);  // a tag starts before this
  for (;;) {
    const char* at = bytesearch::Find(from, last, '<');
    if (at == last) return end;
    if (IsTag(at, tagLower)) return at;
    from = at + 1;
  }
}

SitemapMatch::Group Group(const char* base, const char* first, const char* last) {
  return {static_cast<std::int32_t>(first - base), static_cast<std::int32_t>(last - first), true};
}

}  // namespace

void ScanLocations(std::string_view text, std::vector<SitemapMatch>& matches) {
  constexpr std::string_view kOpen = "<loc>", kClose = "</loc>";
  std::vector<SitemapMatch> found;
  const char* const base = text.data();
  const char* const end = base + text.size();
  const char* from = base;
  for (;;) {
    const char* open = FindTag(from, end, kOpen);
    if (open == end) break;
    const char* location = open + kOpen.size();
    const char* close = FindTag(location, end, kClose);
    // No close behind this opening tag means none behind any later one either.
    if (close == end) break;
    from = close + kClose.size();
    found.push_back({Group(base, open, from), Group(base, location, close)});
  }
  matches = std::move(found);
}
