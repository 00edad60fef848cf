// Telling a site from a document's address, and reading robots.txt's Sitemap lines.
#include "intake/SiteAddress.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Turns text naming a site into a root address without a closing slash, and draws sitemap
// addresses out of a robots.txt text. SiteRoot splits the text and lets ParseHostPort judge the
// host; an empty result means the text is no bare site. RobotsSitemaps and SiteDocument join paths
// onto such a root with a slash of their own, so a root that ended in one would give two.
// RobotsWithin cuts a text back to whole lines, so that a parse of its result meets no half
// address. Letters are compared as ASCII, whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z'); }

// "" or ":1" to ":65535".
bool IsPortPart(std::string_view part) {
  if (part.empty()) return true;
  // At most five digits pass, so value stays within 99999 and cannot overflow; a colon alone is
  // refused.
  if (part[0] != ':' || part.size() < 2 || part.size() > 6) return false;
  unsigned value = 0;
  for (const char c : part.substr(1)) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

// Read ok first: plainName may already be set when a bad port makes the parse fail.
struct HostPort {
  bool ok = false;
  bool plainName = false;  // a name or IPv4 address without a dot (a bare word)
  bool hasPort = false;
};

// host[:port], the host a name of letters, digits, '-' and '_' in dot-separated labels
// (a trailing dot allowed), or an IPv6 address in brackets.
HostPort ParseHostPort(std::string_view authority) {
  HostPort result;
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    // An empty pair of brackets has close at 1 and is refused.
    if (close == std::string_view::npos || close < 2) return result;
    for (const char c : host.substr(1, close - 1)) {
      if (!(IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f') || c == ':' || c == '.')) return result;
    }
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else {
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      port = host.substr(colon);
      host = host.substr(0, colon);
    }
    std::string_view labels = host;
    // Only one closing dot is dropped: "a.b." passes, while "a.b.." leaves an empty last label and
    // fails.
    if (!labels.empty() && labels.back() == '.') labels.remove_suffix(1);
    if (labels.empty()) return result;
    std::size_t start = 0;
    for (;;) {
      const std::size_t dot = labels.find('.', start);
      const std::string_view label = labels.substr(start, dot == std::string_view::npos ? dot : dot - start);
      if (label.empty()) return result;
      for (const char c : label) {
        if (!IsAlnum(c) && c != '-' && c != '_') return result;
      }
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    result.plainName = labels.find('.') == std::string_view::npos;
  }
  if (!IsPortPart(port)) return result;
  result.hasPort = !port.empty();
  result.ok = true;
  return result;
}

bool IsAbsolute(std::string_view value) {
  const std::size_t scheme = value.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return false;
  for (const char c : value.substr(0, scheme)) {
    if (!IsAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

Text Resolve(std::string_view value, std::string_view root) {
  if (IsAbsolute(value)) return Text(value);
  // The root's scheme with its colon goes in front: "https:" and "//h/s.xml" make the address.
  if (value.starts_with("//")) return Text(root.substr(0, root.find(':') + 1)) + Text(value);
  if (value.starts_with("/")) return Text(root) + Text(value);
  return Text(root) + "/" + Text(value);
}

}  // namespace

Text SiteRoot(std::string_view text) {
  text = Trim(text);
  text = text.substr(0, text.find('#'));
  const std::size_t separator = text.find("://");
  if (separator != std::string_view::npos) {
    const std::string_view scheme = text.substr(0, separator);
    if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) return {};
    const std::string_view rest = text.substr(separator + 3);
    // npos is the largest value, so min picks whichever mark was found; with neither, the
    // authority is all of rest.
    const std::size_t end = std::min(rest.find('/'), rest.find('?'));
    const std::string_view authority = rest.substr(0, end);
    const std::string_view path = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // A query counts as path here, so "?a=1" right behind the host also makes it a document.
    if (!path.empty() && path != "/") return {};
    // Credentials stay in the address: the download hands them to the server.
    const std::size_t at = authority.rfind('@');
    // Without this cut the colon in "u:p@h:80" would be taken for the port's; only "h:80" is
    // checked.
    const std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (!ParseHostPort(hostPort).ok) return {};
    Text root;
    for (const char c : scheme) root.push_back(Lower(c));
    return root + "://" + Text(authority);
  }
  std::string_view bare = text;
  if (!bare.empty() && bare.back() == '/') bare.remove_suffix(1);
  const HostPort host = ParseHostPort(bare);
  if (!host.ok) return {};
  // A bare word could be anything, so "shop" is refused, but "shop:8080" and "localhost" pass.
  if (host.plainName && !host.hasPort && !EqualsNoCase(bare, "localhost")) return {};
  return "https://" + Text(bare);
}

std::vector<Text> RobotsSitemaps(std::string_view robots, std::string_view siteRoot) {
  // Left in place, the mark would stick to the first line's key and hide a Sitemap line there.
  if (robots.starts_with("\xEF\xBB\xBF")) robots.remove_prefix(3);
  std::vector<Text> found;
  std::unordered_set<Text> seen;
  std::size_t start = 0;
  while (start < robots.size()) {
    // CR LF gives an empty line between its two bytes, which the missing colon skips.
    std::size_t end = robots.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = robots.size();
    std::string_view line = robots.substr(start, end - start);
    start = end + 1;
    line = line.substr(0, line.find('#'));
    // The first colon ends the key, so those inside the address stay in the value.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !EqualsNoCase(Trim(line.substr(0, colon)), "sitemap")) continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    if (value.empty()) continue;
    Text address = Resolve(value, siteRoot);
    // Duplicates are told after resolving, so a relative and a full form of one address count
    // once; the first keeps its place.
    if (seen.insert(address).second) found.push_back(std::move(address));
  }
  return found;
}

std::string_view RobotsWithin(std::string_view robots, std::size_t limit, bool cut) {
  if (robots.size() > limit) {
    robots = robots.substr(0, limit);
    cut = true;
  }
  if (!cut) return robots;
  // The last line may be broken off, so it goes: "a: 1\nbcdefgh" with limit 10 becomes "a: 1\n".
  // Without any line end nothing is left.
  const std::size_t lastEnd = robots.find_last_of("\r\n");
  return lastEnd == std::string_view::npos ? std::string_view() : robots.substr(0, lastEnd + 1);
}

Text SiteDocument(std::string_view siteRoot, std::string_view name) { return Text(siteRoot) + "/" + Text(name); }
