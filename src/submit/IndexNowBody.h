// The IndexNow request's pieces that need no network: where a URL belongs (its scheme
// and host), which requests a batch's URLs make (one host each, at most 10,000 URLs
// each) and the JSON body of one. Pure: URLs come in as UTF-8 bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

// The most URLs one request may carry.
inline constexpr std::size_t kIndexNowMostUrls = 10000;

// A URL's origin as IndexNow groups by it: the scheme ("http" or "https", lower case)
// and the host as the URL writes it after "//", with its port when it has one, lower
// case, without a user name and password.
struct IndexNowOrigin {
  std::string scheme;
  std::string host;
  bool operator==(const IndexNowOrigin&) const = default;
};

// None for a URL that is not http or https, or has no host.
[[nodiscard]] std::optional<IndexNowOrigin> OriginOf(std::string_view url);

// One request: the URLs (indexes into the list the plan was made from) of one origin.
struct IndexNowRequestPlan {
  IndexNowOrigin origin;
  std::vector<std::size_t> urls;
};

// The requests for urls (UTF-8, each of an origin: OriginOf must give one): grouped by
// origin in the order each origin first comes, each group cut into requests of at most
// kIndexNowMostUrls in the list's order. The caller has taken out repeated URLs.
[[nodiscard]] std::vector<IndexNowRequestPlan> PlanIndexNowRequests(std::span<const std::string> urls);

// Appends text as a JSON string's contents: quote and backslash escaped, every byte
// below 0x20 as \u00XX (lower-case hex), every other byte as it is (UTF-8 stays UTF-8).
void AppendJsonString(std::string& out, std::string_view text);

// {"host":...,"key":...,"keyLocation":...,"urlList":[...]}; keyLocation only when it is
// set. Every text is UTF-8.
[[nodiscard]] std::string IndexNowBody(std::string_view host, std::string_view key, std::string_view keyLocation,
                                       std::span<const std::string_view> urls);
