// The harvest's texts.
#include "intake/SitemapOutcome.h"

#include <string>

namespace {

constexpr std::size_t kSkippedNamed = 20;  // children named; the rest are counted

}  // namespace

Text SitemapFailureText(const SitemapHarvest& harvest) {
  if (harvest.patternRejected) return "正则创建失败，请检查正则表达式语句是否有误！";
  if (!harvest.fetchFailure.empty()) return ConcatText("获取sitemap失败：", harvest.fetchFailure);
  if (harvest.rows.empty()) return "匹配失败，请检检查正则语句是否有误，数量：0";
  return {};
}

Text SitemapCountText(std::size_t rows) { return ConcatText("成功匹配:", std::to_string(rows), "条"); }

Text SkippedChildrenText(const SitemapHarvest& harvest) {
  const auto& skipped = harvest.skippedChildren;
  if (skipped.empty()) return {};
  Text text = ConcatText("以下 ", std::to_string(skipped.size()), " 个子sitemap获取失败，已跳过：");
  for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamed; ++i) {
    text += ConcatText("\r\n", skipped[i].address, "（", skipped[i].cause, "）");
  }
  if (skipped.size() > kSkippedNamed) {
    text += ConcatText("\r\n……另有 ", std::to_string(skipped.size() - kSkippedNamed), " 个");
  }
  return text;
}

Text SitemapCountMessage(std::size_t rows, const SitemapHarvest& harvest) {
  const Text skipped = SkippedChildrenText(harvest);
  return skipped.empty() ? SitemapCountText(rows) : ConcatText(SitemapCountText(rows), "\r\n", skipped);
}
