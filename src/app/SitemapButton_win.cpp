// The fetch's thread and its result on the UI thread.
#include "app/SitemapButton_win.h"

#include <windows.h>

#include <memory>
#include <thread>

#include "base/Messages.h"
#include "base/Settings.h"
#include "intake/SitemapDownload.h"
#include "intake/SitemapOutcome.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

void SitemapButton::Press() {
  if (inProgress_ || !window_) return;
  inProgress_ = true;
  window_->EnableFetchButton(false);
  window_->EnableStartButton(false);
  const Text address = window_->SitemapAddressText();
  auto work = [this, address] {
    try {
      auto harvest = std::make_shared<SitemapHarvest>(DownloadSitemap(address));
      // A full queue is waited out for a while; once the window, and with it the
      // dispatcher, is gone the result is dropped.
      for (int attempt = 0; attempt < 100; ++attempt) {
        if (PostToUiThread([this, harvest] { Apply(*harvest); })) return;
        if (!UiDispatcherRunning()) return;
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
    Apply(harvest);
  }
}

// In the order a fetch has always ended: rows, messages, setting.
void SitemapButton::Apply(SitemapHarvest& harvest) {
  if (!window_) {
    inProgress_ = false;
    return;
  }
  UrlList& rows = window_->rows();
  std::size_t count = 0;
  try {
    rows.Clear();
    if (!harvest.patternRejected) matches_ = std::move(harvest.matches);
    const Text failure = SitemapFailureText(harvest);
    if (failure.empty()) {
      rows.Replace(harvest.rows);
      harvest.rows = PackedTexts();
    } else {
      ShowMessage(failure, kMessageError);
    }
  } catch (...) {
    // Out of memory while filling: the rows made so far stand.
  }
  count = static_cast<std::size_t>(rows.RowCount());
  ShowMessage(SitemapCountMessage(count, harvest));
  inProgress_ = false;
  // The boxes are modal, but the window may have been closed from outside meanwhile.
  if (!window_) return;
  WriteSetting(kKeyXmlUrl, window_->SitemapAddressText());
  window_->EnableFetchButton(true);
  window_->EnableStartButton(true);
}
