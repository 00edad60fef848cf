// The fetch's thread, its progress on the button, the cancel, and its result on the UI thread.
#include "app/SitemapButton_win.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>

#include "base/Messages.h"
#include "base/Settings.h"
#include "intake/DroppedFiles.h"
#include "intake/SitemapFetchOnline.h"
#include "intake/SitemapOutcome.h"
#include "ui/MainWindow_win.h"
#include "ui/UiThread_win.h"

namespace {

constexpr std::string_view kCaptionFetch = "获取数据";
constexpr std::string_view kCaptionCancel = "取消 ";

Text CancelCaption(const FetchProgress& p) {
  return ConcatText(kCaptionCancel, std::to_string(p.done), "/", std::to_string(p.total));
}

}  // namespace

// The latest progress of one fetch, handed from its threads to the UI thread: one post
// waits at a time, however fast the documents come, and it shows the newest counts.
struct SitemapButton::ProgressMailbox {
  std::mutex mutex;
  FetchProgress latest;
  bool posted = false;
};

void SitemapButton::Press() {
  if (!window_) return;
  if (current_) {
    Cancel();
    return;
  }
  Start(Source{window_->SitemapAddressText(), {}});
}

void SitemapButton::PressFromBox() {
  if (!current_) Press();
}

void SitemapButton::FetchDroppedFiles(const std::vector<std::wstring>& paths) {
  if (!window_) return;
  Cancel();
  Start(Source{{}, paths});
}

void SitemapButton::Cancel() {
  if (!current_) return;
  current_->cancel->Cancel();
  current_.reset();
  ShowIdle();
}

void SitemapButton::ShowIdle() {
  if (!window_) return;
  window_->SetFetchCaption(kCaptionFetch);
  window_->EnableStartButton(true);
}

void SitemapButton::Start(Source source) {
  const std::uint64_t id = nextId_++;
  auto cancel = std::make_shared<http::Cancellation>();
  auto mailbox = std::make_shared<ProgressMailbox>();
  const bool fromBox = source.files.empty();
  current_ = Current{id, cancel, fromBox};
  window_->SetFetchCaption(CancelCaption({0, 1}));
  window_->EnableStartButton(false);

  auto fetched = [this, id, cancel, mailbox, source = std::move(source), fromBox] {
    FetchControl control;
    control.cancel = cancel.get();
    control.progress = [this, id, mailbox](const FetchProgress& p) {
      std::lock_guard<std::mutex> lock(mailbox->mutex);
      mailbox->latest = p;
      if (mailbox->posted) return;
      // Never waits for the UI thread; a post that fails leaves the caption a step behind.
      mailbox->posted = PostToUiThread([this, id, mailbox] { ShowProgress(id, *mailbox); });
    };
    return fromBox ? FetchSitemapOnline(source.address, control) : FetchDroppedDocuments(source.files, control);
  };
  ++running_;
  JoinFinished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto work = [this, id, fetched, done] {
    try {
      auto result = std::make_shared<FetchedSitemap>(fetched());
      // A full queue is waited out for a while; once the window, and with it the
      // dispatcher, is gone the result is dropped.
      for (int attempt = 0; attempt < 100; ++attempt) {
        if (PostToUiThread([this, id, result] { Apply(id, *result); })) break;
        if (!UiDispatcherRunning()) break;
        ::Sleep(50);
      }
    } catch (...) {
      // Out of memory on this thread: nothing may be thrown out of it.
    }
    --running_;
    *done = true;
  };
  try {
    // Room first, so that once the thread exists nothing can fail to keep it.
    workers_.reserve(workers_.size() + 1);
    workers_.push_back(Worker{std::thread(work), done});
  } catch (...) {
    // No thread to be had: fetch on this thread rather than not at all.
    FetchedSitemap result = fetched();
    --running_;
    Apply(id, result);
  }
}

SitemapButton::~SitemapButton() {
  if (current_) current_->cancel->Cancel();
  for (Worker& worker : workers_) worker.thread.join();
}

void SitemapButton::JoinFinished() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!*worker.done) return false;
    worker.thread.join();
    return true;
  });
}

void SitemapButton::ShowProgress(std::uint64_t job, ProgressMailbox& mailbox) {
  FetchProgress p;
  {
    std::lock_guard<std::mutex> lock(mailbox.mutex);
    p = mailbox.latest;
    mailbox.posted = false;
  }
  // A fetch cancelled or applied meanwhile shows nothing.
  if (!window_ || !current_ || current_->id != job) return;
  window_->SetFetchCaption(CancelCaption(p));
}

// In the order a fetch has always ended: rows, messages, setting.
void SitemapButton::Apply(std::uint64_t job, FetchedSitemap& fetched) {
  // The result of a fetch cancelled (or replaced by a drop) is dropped unseen.
  if (!current_ || current_->id != job || fetched.cancelled) return;
  const bool fromBox = current_->fromBox;
  if (!window_) {
    current_.reset();
    return;
  }
  UrlList& rows = window_->rows();
  std::size_t count = 0;
  try {
    rows.Clear();
    if (!fetched.patternRejected) matches_ = std::move(fetched.matches);
    const Text failure = SitemapFailureText(fetched);
    if (failure.empty()) {
      rows.Replace(fetched.rows);
      fetched.rows = PackedTexts();
    } else {
      ShowMessage(failure, kMessageError);
    }
  } catch (...) {
    // Out of memory while filling: the rows made so far stand.
  }
  count = static_cast<std::size_t>(rows.RowCount());
  ShowMessage(SitemapCountMessage(count, fetched));
  // The boxes are modal, but the window may have been closed from outside meanwhile, or
  // a drop have started another fetch.
  if (!current_ || current_->id != job) return;
  current_.reset();
  if (!window_) return;
  // The box keeps what the user typed, a site's address too; a drop leaves it alone.
  if (fromBox) WriteSetting(kKeyXmlUrl, window_->SitemapAddressText());
  ShowIdle();
}
