// The IndexNow request's origin, grouping and JSON body.
#include "submit/IndexNowBody.h"

#include <algorithm>
#include <map>

namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 host outside ASCII pass
// through as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

}  // namespace

std::optional<IndexNowOrigin> OriginOf(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  IndexNowOrigin origin;
  origin.scheme = LowerCase(url.substr(0, colon));
  if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
  const std::size_t start = colon + 3;
  std::size_t end = start;
  while (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#' && url[end] != '\\') ++end;
  std::string_view authority = url.substr(start, end - start);
  // The last "@" counts, since a password may hold one itself: "u:p@q@Host:8080" leaves
  // "Host:8080".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty() || authority.front() == ':') return std::nullopt;
  origin.host = LowerCase(authority);
  return origin;
}

std::vector<IndexNowRequestPlan> PlanIndexNowRequests(std::span<const std::string> urls) {
  // Each origin's URLs, the origins in the order they first come.
  std::vector<IndexNowRequestPlan> groups;
  // Holds positions in groups, not pointers, because groups may move its elements as it grows.
  std::map<std::pair<std::string, std::string>, std::size_t> groupOf;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    std::optional<IndexNowOrigin> origin = OriginOf(urls[i]);
    if (!origin) continue;
    // groups.size() is the place a new origin is about to get, so the entry and the push_back
    // below must stay together. The key copies the strings, which leaves origin free to be moved.
    const auto [it, added] = groupOf.try_emplace(std::make_pair(origin->scheme, origin->host), groups.size());
    if (added) groups.push_back({std::move(*origin), {}});
    groups[it->second].urls.push_back(i);
  }
  std::vector<IndexNowRequestPlan> plans;
  for (IndexNowRequestPlan& group : groups) {
    // 25,000 URLs of one origin make three plans, starting at 0, 10,000 and 20,000, the last with
    // 5,000.
    for (std::size_t first = 0; first < group.urls.size(); first += kIndexNowMostUrls) {
      const std::size_t last = std::min(group.urls.size(), first + kIndexNowMostUrls);
      plans.push_back({group.origin, std::vector<std::size_t>(group.urls.begin() + static_cast<std::ptrdiff_t>(first),
                                                              group.urls.begin() + static_cast<std::ptrdiff_t>(last))});
    }
  }
  return plans;
}

void AppendJsonString(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte from 0x80 up would be negative, pass for a control
    // character below and index kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

std::string IndexNowBody(std::string_view host, std::string_view key, std::string_view keyLocation,
                         std::span<const std::string_view> urls) {
  // 64 covers the fixed JSON text (50 bytes), and 3 each URL's quotes and comma. Escapes can
  // exceed the estimate; the string then grows.
  std::size_t size = 64 + host.size() + key.size() + keyLocation.size();
  for (const std::string_view url : urls) size += url.size() + 3;
  std::string body;
  body.reserve(size);
  body.append("{\"host\":\"");
  AppendJsonString(body, host);
  body.append("\",\"key\":\"");
  AppendJsonString(body, key);
  if (!keyLocation.empty()) {
    body.append("\",\"keyLocation\":\"");
    AppendJsonString(body, keyLocation);
  }
  // The leading quote closes whichever value came last, key or keyLocation.
  body.append("\",\"urlList\":[");
  for (std::size_t i = 0; i < urls.size(); ++i) {
    if (i > 0) body.push_back(',');
    body.push_back('"');
    AppendJsonString(body, urls[i]);
    body.push_back('"');
  }
  body.append("]}");
  return body;
}
