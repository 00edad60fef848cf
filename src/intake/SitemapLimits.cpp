// The texts of a document that passed its limits.
#include "intake/SitemapLimits.h"

#include <string>

Text SitemapTooLargeText(std::size_t maxBytes) {
  return ConcatText("sitemap 超过 ", std::to_string(maxBytes / (1024 * 1024)), " MB");
}

Text FetchDeadlineText(std::chrono::milliseconds deadline) {
  const long long seconds = (deadline.count() + 999) / 1000;
  return ConcatText("下载超时：超过 ", std::to_string(seconds), " 秒");
}
