// Times the primitives a long list stresses against a plain memchr/memcmp loop doing
// the same work on the same bytes: SplitText at CR LF and FindText of a missing pattern.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Keeps the fastest of the runs, so a run slowed by other load on the machine does not count; with
// runs at 0 it returns 1e300 unchanged.
template <typename F>
double Best(F&& f, int runs = 5) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Ms(t0, Clock::now()));
  }
  return best;
}

// Walks p from piece to piece and copies each one out. "a\rb\r\nc" gives "a\rb" and "c"; two
// separators in a row give an empty piece, while a separator at the very end adds none.
std::vector<std::string> PlainSplit(const std::string& text) {
  std::vector<std::string> pieces;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    // A CR without an LF after it belongs to the piece, so the search moves on; cr + 1 < end has
    // to be tested before cr[1] is read.
    while (cr && cr + 1 < end && cr[1] != '\n') {
      cr = static_cast<const char*>(std::memchr(cr + 1, '\r', static_cast<std::size_t>(end - cr - 1)));
    }
    if (!cr || cr + 1 >= end) break;
    pieces.emplace_back(p, cr);
    p = cr + 2;
  }
  if (p < end) pieces.emplace_back(p, end);
  return pieces;
}

// Returns a position counted from 1, or -1 when nothing matches: "ab" in "xab" gives 2. The
// pattern must not be empty, as its first byte drives the search.
long PlainFind(const std::string& text, const std::string& pattern) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (static_cast<std::size_t>(end - p) >= pattern.size()) {
    const char* hit = static_cast<const char*>(std::memchr(p, pattern[0], static_cast<std::size_t>(end - p)));
    // With fewer bytes left than the pattern has, no later hit can fit either.
    if (!hit || static_cast<std::size_t>(end - hit) < pattern.size()) return -1;
    if (std::memcmp(hit, pattern.data(), pattern.size()) == 0) return hit - text.data() + 1;
    p = hit + 1;
  }
  return -1;
}

}  // namespace

int main() {
  // 1,000,000 lines of 98 bytes plus CR LF: 100 MB. Every tenth line holds Chinese text.
  std::string text;
  // 104,857,600 bytes, above the 100,000,000 appended, so the text never regrows.
  text.reserve(100u << 20);
  for (int i = 0; i < 1000000; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "https://www.example.com/%s/page-%07d.html?from=list&ref=quenlo", 
                  (i % 10 == 0) ? "\xD6\xD0\xCE\xC4" : "news", i);
    std::string l(line);
    // The formatted part is 67 bytes in both variants, so 31 are padding.
    l.resize(98, 'x');
    text += l;
    text += "\r\n";
  }
  std::size_t pieces = 0, plainPieces = 0;
  const double split = Best([&] { pieces = SplitText(text, "\r\n").size(); }, 3);
  const double plainSplit = Best([&] { plainPieces = PlainSplit(text).size(); }, 3);
  std::printf("SplitText   %zu bytes, %zu lines: %8.1f ms   plain memchr loop (%zu lines): %8.1f ms   ratio %.2f\n",
              text.size(), pieces, split, plainPieces, plainSplit, split / plainSplit);

  const std::string haystack = text.substr(0, 60u << 20);
  // Page numbers stop at 0999999, so on a "news" line the comparison agrees for 34 bytes and fails
  // at the first digit.
  const std::string pattern = "https://www.example.com/news/page-9999999.html?from=missing!";  // 60 bytes
  int found = 0;
  long plainFound = 0;
  const double find = Best([&] { found = FindText(haystack, pattern); });
  const double plainFind = Best([&] { plainFound = PlainFind(haystack, pattern); });
  std::printf("FindText    %zu bytes, %zu-byte missing pattern: %8.1f ms (%d)   plain memchr/memcmp: %8.1f ms (%ld)   ratio %.2f\n",
              haystack.size(), pattern.size(), find, found, plainFind, plainFound, find / plainFind);
  return 0;
}
