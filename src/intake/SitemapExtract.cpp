// The location search over a sitemap's bytes with Boost.Regex (Perl syntax, case folding).
#include "intake/SitemapExtract.h"

#include <boost/regex.hpp>
#include <optional>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the text behind the last "</loc>" (any case) begins. No match can end past it,
// so searching beyond it would only rescan the tail once per unclosed <loc>.
std::size_t EndOfLastClose(std::string_view text) {
  constexpr std::string_view kClose = "</loc>";
  for (std::size_t i = text.size(); i >= kClose.size(); --i) {
    if (text[i - 1] != '>') continue;
    const std::string_view tail = text.substr(i - kClose.size(), kClose.size());
    bool same = true;
    for (std::size_t k = 0; k < kClose.size() && same; ++k) same = Lower(tail[k]) == kClose[k];
    if (same) return i;
  }
  return 0;
}

SitemapMatch::Group GroupOf(const boost::cmatch& m, int index, const char* base) {
  SitemapMatch::Group g;
  g.matched = m[index].matched;
  if (g.matched) {
    g.offset = static_cast<std::int32_t>(m[index].first - base);
    g.length = static_cast<std::int32_t>(m[index].second - m[index].first);
  }
  return g;
}

std::optional<boost::regex> Compile(std::string_view pattern) {
  try {
    return boost::regex(pattern.begin(), pattern.end(), boost::regex::perl | boost::regex::icase);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

LocationSearch FindLocations(std::string_view text, std::vector<SitemapMatch>& matches, std::string_view pattern) {
  const std::optional<boost::regex> expression = Compile(pattern);
  if (!expression) return LocationSearch::kPatternRejected;
  std::vector<SitemapMatch> found;
  const char* const base = text.data();
  const char* const end = base + (pattern == kLocationPattern ? EndOfLastClose(text) : text.size());
  const char* from = base;
  try {
    boost::cmatch m;
    auto flags = boost::match_default;
    while (from < end && boost::regex_search(from, end, m, *expression, flags)) {
      found.push_back({GroupOf(m, 0, base), GroupOf(m, 1, base)});
      from = m[0].second;
      flags = flags | boost::match_prev_avail;
    }
  } catch (...) {
    // The engine's own limits (memory, complexity): what was found so far counts.
  }
  matches = std::move(found);
  return LocationSearch::kDone;
}

std::string_view LocationBytes(std::string_view text, const SitemapMatch& match) {
  if (!match.location.matched || match.location.length <= 0) return {};
  const auto offset = static_cast<std::size_t>(match.location.offset);
  if (offset > text.size()) return {};
  return text.substr(offset, static_cast<std::size_t>(match.location.length));
}
