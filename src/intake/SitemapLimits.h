// How much of a site's documents the sitemap fetch reads, in bytes and in time. Every
// byte of them comes from outside: a document past its limit is not read on, so no
// server can fill the memory of this 32-bit program, and none keeps a fetch waiting
// however slowly it sends.
#pragma once

#include <chrono>
#include <cstddef>

#include "base/Text.h"
#include "http/Verbs.h"

// The sitemap protocol's own limit for one document, uncompressed: 50 MB. A sitemap past
// it (downloaded, inflated from gzip, or a dropped file) fails with SitemapTooLargeText.
inline constexpr std::size_t kSitemapMaxBytes = std::size_t{50} * 1024 * 1024;

// The part of a robots.txt a reader must at least honour: its first 500 KiB. The rest is
// left unread and the part is taken (a line the limit cuts in two is left out).
inline constexpr std::size_t kRobotsMaxBytes = std::size_t{500} * 1024;

// One document's whole download, from the request to its last byte, however slowly the
// bytes come: a sitemap of up to 50 MB gets minutes (50 MB at 200 KB/s), a robots.txt,
// a few hundred kilobytes at most, one minute.
inline constexpr std::chrono::seconds kSitemapDeadline{300};
inline constexpr std::chrono::seconds kRobotsDeadline{60};

// What one document's download may take: the network floor's GET limit. A sitemap fails
// whole past its limit, a robots.txt is cut there (cutAtLimit).
using http::DocumentLimit;

inline constexpr DocumentLimit kSitemapLimit{kSitemapMaxBytes, false, kSitemapDeadline};
inline constexpr DocumentLimit kRobotsLimit{kRobotsMaxBytes, true, kRobotsDeadline};

// "sitemap 超过 50 MB": a document past maxBytes (in whole megabytes).
[[nodiscard]] Text SitemapTooLargeText(std::size_t maxBytes);
// "下载超时：超过 300 秒": a download that outlasted its deadline.
[[nodiscard]] Text FetchDeadlineText(std::chrono::milliseconds deadline);
// The word for running out of memory while a document is read or inflated.
inline constexpr std::string_view kOutOfMemory = "内存不足";
// The failure of a download stopped by a cancel.
inline constexpr std::string_view kFetchCancelled = "已取消";
