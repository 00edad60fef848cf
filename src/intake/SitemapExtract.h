// Finding the sitemap's locations: every text between <loc> and </loc>, by bytes. Two
// searches give the same matches: the fixed expression through Boost.Regex, and a plain
// scan for the two tags, which is what the fetch uses.
#pragma once

#include <string_view>
#include <vector>

#include "intake/SitemapMatch.h"

// The fixed expression; group 1 is the location, the shortest run up to the next close.
inline constexpr std::string_view kLocationPattern = "<loc>([\\s\\S]*?)</loc>";

enum class LocationSearch { kDone, kPatternRejected };

// Searches the whole text, each search starting just behind the previous match, and
// stores every match in text order. When the engine gives up during the search, the
// matches found until then stand. On kPatternRejected the list is left as it was.
LocationSearch FindLocations(std::string_view text, std::vector<SitemapMatch>& matches,
                             std::string_view pattern = kLocationPattern);

// The matches FindLocations gives for kLocationPattern, found by looking for the tags
// themselves (ASCII case folding, as the expression folds them): the shortest run from an
// opening tag to the next closing one, each search starting just behind the last match.
void ScanLocations(std::string_view text, std::vector<SitemapMatch>& matches);

// The bytes of a match's location group (empty when the group took no part).
[[nodiscard]] std::string_view LocationBytes(std::string_view text, const SitemapMatch& match);
