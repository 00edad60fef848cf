// The fetch's texts.
#include "intake/SitemapOutcome.h"

#include <string>

#include "base/HideCredentials.h"

namespace {

constexpr std::size_t kSkippedNamed = 20;  // children named; the rest are counted

}  // namespace

// The order of the tests decides the wording: a rejected pattern or a failed fetch that also left
// no rows is told by its own cause, and only what passes both reads as no match.
Text SitemapFailureText(const FetchedSitemap& fetched) {
  if (fetched.patternRejected) return "正则创建失败，请检查正则表达式语句是否有误！";
  if (!fetched.fetchFailure.empty()) return HideCredentials(ConcatText("获取sitemap失败：", fetched.fetchFailure));
  if (fetched.rows.empty()) return "匹配失败，请检检查正则语句是否有误，数量：0";
  return {};
}

Text SitemapCountText(std::size_t rows) { return ConcatText("成功匹配:", std::to_string(rows), "条"); }

namespace {

// "\r\nA\r\nB…": at most kSkippedNamed of the texts, then how many more there are.
template <typename Name>
Text NamedLines(std::size_t count, Name&& name) {
  Text text;
  for (std::size_t i = 0; i < count && i < kSkippedNamed; ++i) text += ConcatText("\r\n", name(i));
  // With 23 texts, 20 are named and this line counts 3; with exactly 20 it adds nothing. The test
  // also keeps the unsigned subtraction from wrapping.
  if (count > kSkippedNamed) text += ConcatText("\r\n……另有 ", std::to_string(count - kSkippedNamed), " 个");
  return text;
}

}  // namespace

Text SkippedChildrenText(const FetchedSitemap& fetched) {
  const auto& skipped = fetched.skippedChildren;
  if (skipped.empty()) return {};
  // Hiding runs over the joined text, so it covers the causes as well as the addresses.
  return HideCredentials(ConcatText("以下 ", std::to_string(skipped.size()), " 个子sitemap获取失败，已跳过：",
                                    NamedLines(skipped.size(), [&](std::size_t i) {
                                      return ConcatText(skipped[i].address, "（", skipped[i].cause, "）");
                                    })));
}

Text SitemapSourcesText(const FetchedSitemap& fetched) {
  const auto& used = fetched.sitemaps;
  // An empty site marks a fetch of one sitemap's address, which has no sources to list.
  if (fetched.site.empty() || used.empty()) return {};
  return HideCredentials(ConcatText("来自以下 ", std::to_string(used.size()), " 个sitemap：",
                                    NamedLines(used.size(), [&](std::size_t i) { return used[i]; })));
}

Text SitemapCountMessage(std::size_t rows, const FetchedSitemap& fetched) {
  Text text = SitemapCountText(rows);
  // Sources come before skipped children; an empty part adds no blank line.
  for (const Text& part : {SitemapSourcesText(fetched), SkippedChildrenText(fetched)}) {
    if (!part.empty()) text += ConcatText("\r\n", part);
  }
  return text;
}
