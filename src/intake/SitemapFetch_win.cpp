// The fetch button's handler: the download and the search run on a thread of their own,
// so the window keeps answering; the result is applied on the UI thread.
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/Files.h"
#include "base/Settings.h"
#include "base/Text.h"
#include "base/Wide_win.h"
#include "intake/Intake.h"
#include "intake/SitemapFetch.h"
#include "intake/SitemapDownload.h"
#include "intake/SitemapHarvest.h"
#include "ui/UrlList.h"

namespace {

constexpr std::size_t kSkippedNamed = 20;  // children named in the message; the rest are counted

std::atomic<bool> g_inProgress{false};

Text CountMessage(int count, const SitemapHarvest& harvest) {
  Text text = ConcatText("成功匹配:", IntToText(count), "条");
  if (harvest.skippedChildren.empty()) return text;
  text += ConcatText("\r\n以下 ", IntToText(static_cast<int>(harvest.skippedChildren.size())),
                     " 个子sitemap获取失败，已跳过：");
  for (std::size_t i = 0; i < harvest.skippedChildren.size() && i < kSkippedNamed; ++i) {
    const auto& child = harvest.skippedChildren[i];
    text += ConcatText("\r\n", child.address, "（", child.cause, "）");
  }
  if (harvest.skippedChildren.size() > kSkippedNamed) {
    text += ConcatText("\r\n……另有 ", IntToText(static_cast<int>(harvest.skippedChildren.size() - kSkippedNamed)),
                       " 个");
  }
  return text;
}

// The list part of the result: clear, the matches, the rows, the failure messages.
// Returns the number of rows made.
int ApplyLocations(SitemapHarvest& harvest, const SitemapFetchHooks& hooks) {
  UrlList::Clear();
  if (harvest.patternRejected) {
    ShowMessage("正则创建失败，请检查正则表达式语句是否有误！", kMessageError);
    return 0;
  }
  if (hooks.matches) *hooks.matches = std::move(harvest.matches);
  if (!harvest.fetchFailure.empty()) {
    ShowMessage(ConcatText("获取sitemap失败：", harvest.fetchFailure), kMessageError);
    return 0;
  }
  if (harvest.rows.empty()) {
    ShowMessage("匹配失败，请检检查正则语句是否有误，数量：0", kMessageError);
    return 0;
  }
  UrlList::Reserve(static_cast<int>(harvest.rows.size()));
  int position = 1;
  for (std::size_t i = 0; i < harvest.rows.size(); ++i) UrlList::InsertRow(position++, harvest.rows[i]);
  harvest.rows = PackedTexts();
  return position - 1;
}

// On the UI thread, in the order a fetch has always ended: rows, messages, setting.
void ApplyHarvest(SitemapHarvest& harvest, const SitemapFetchHooks& hooks) {
  int count = 0;
  try {
    count = ApplyLocations(harvest, hooks);
  } catch (...) {
    count = UrlList::RowCount();  // out of memory while filling: the rows made so far stand
  }
  ShowMessage(CountMessage(count, harvest));
  WriteSetting(kKeyXmlUrl, hooks.readAddress ? hooks.readAddress() : Text());
  g_inProgress = false;
  if (hooks.enableButton) hooks.enableButton(true);
}

}  // namespace

bool SitemapFetchInProgress() { return g_inProgress; }

void FetchSitemap(const SitemapFetchHooks& hooks) {
  if (g_inProgress.exchange(true)) return;  // one fetch at a time; the button is off meanwhile
  if (hooks.enableButton) hooks.enableButton(false);
  const Text address = hooks.readAddress ? hooks.readAddress() : Text();
  auto work = [address, hooks] {
    try {
      auto harvest = std::make_shared<SitemapHarvest>(DownloadSitemap(address));
      // A full queue is waited out for a while; once the window, and with it the
      // dispatcher, is gone the result is dropped.
      for (int attempt = 0; attempt < 100; ++attempt) {
        if (hooks.postToUiThread && hooks.postToUiThread([harvest, hooks] { ApplyHarvest(*harvest, hooks); })) return;
        ::Sleep(50);
      }
    } catch (...) {
      // Out of memory on this thread: nothing may be thrown out of it.
    }
  };
  try {
    std::thread(work).detach();
  } catch (...) {
    // No thread to be had: fetch here, as before, rather than not at all.
    SitemapHarvest harvest = DownloadSitemap(address);
    ApplyHarvest(harvest, hooks);
  }
}
