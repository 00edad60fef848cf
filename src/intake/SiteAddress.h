// A site named instead of its sitemap: what the sitemap box may hold besides a
// document's address, and the robots.txt lines that say where the site's sitemaps are.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/Text.h"

// The root of the site the text names, as "scheme://host[:port]" without a slash at
// the end; empty when the text names anything else (a document's address, above all).
// A site is an http or https address whose path is empty or "/" with no query, or a
// bare host with an optional port ("example.com", "example.com:8443", "localhost",
// "127.0.0.1", "[::1]"), which is taken as https. Spaces around the text and a
// fragment are left out; a bare host needs a dot, a port, brackets or the name
// localhost, so a mistyped word is not taken for a site.
[[nodiscard]] Text SiteRoot(std::string_view text);

// The sitemaps that a robots.txt names: the value of every "Sitemap:" line (the field
// name in any case, spaces allowed around it and the value, a "#" comment cut off), in
// order and each once (in time linear in the text). A value that is not an absolute
// address is resolved against the site root: "/s.xml" and "s.xml" under the root,
// "//host/s.xml" with the root's scheme.
[[nodiscard]] std::vector<Text> RobotsSitemaps(std::string_view robots, std::string_view siteRoot);

// The part of a robots.txt that is read: its first limit bytes, without the line the
// limit cuts in two. cut says the text had gone on past what is given (its download
// stopped at the limit).
[[nodiscard]] std::string_view RobotsWithin(std::string_view robots, std::size_t limit, bool cut);

// The address of a document at the site's root: SiteDocument(root, "robots.txt").
[[nodiscard]] Text SiteDocument(std::string_view siteRoot, std::string_view name);
