// The fetch button ("获取数据"): the sitemap's download and search on a thread of their
// own, so the window keeps answering, and on the UI thread the rows into the list, the
// messages and the xmlurl setting. While a fetch runs the button reads "取消 done/total"
// (the documents fetched of those known so far) and a press cancels it; the start
// button is off, as the fetch will replace the list. A drop of files that holds a
// sitemap runs the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Text.h"
#include "http/Verbs.h"
#include "intake/SitemapFetch.h"
#include "intake/SitemapMatch.h"

class MainWindow;

class SitemapButton {
 public:
  // Where the last fetch's matches are kept.
  explicit SitemapButton(std::vector<SitemapMatch>& matches) : matches_(matches) {}
  // Cancels the fetch that runs and joins every fetch's thread: a cancelled fetch ends
  // at once (its requests left to end on their own), and a result finds no window.
  ~SitemapButton();
  SitemapButton(const SitemapButton&) = delete;
  SitemapButton& operator=(const SitemapButton&) = delete;

  // The window the fetch reads and fills, from its creation to its destruction; a fetch
  // that ends once the window is gone shows nothing.
  void Attach(MainWindow* window) { window_ = window; }
  // UI thread, the button: idle, starts a fetch of the sitemap box's address; while a
  // fetch runs, cancels it.
  void Press();
  // UI thread, Enter in the sitemap box: a fetch when none runs, and nothing while one
  // does (a cancel is the button's alone, so an Enter typed twice never cancels).
  void PressFromBox();
  // UI thread: reads dropped files as a fetch (see FetchDroppedDocuments), cancelling a
  // fetch that runs; the xmlurl setting is left as it is.
  void FetchDroppedFiles(const std::vector<std::wstring>& paths);
  // UI thread: the fetch that runs ends here, its result unused: the list and the setting
  // stay as they were, no box shows, no further request starts; the requests under way
  // end on their own on its thread.
  void Cancel();
  // From the start until its result has been put in the list and shown, or it was cancelled.
  [[nodiscard]] bool InProgress() const { return current_.has_value(); }
  // Fetches whose thread has not finished yet, those cancelled included: none once every
  // request any of them made has ended and each result has been queued for the UI
  // thread (where a cancelled one is dropped). Any thread.
  [[nodiscard]] int FetchesRunning() const { return running_.load(); }

 private:
  struct Source {
    Text address;                     // the sitemap box's text, for a fetch
    std::vector<std::wstring> files;  // a drop's paths, for a drop
  };
  struct Job;
  struct ProgressMailbox;
  void Start(Source source);
  void ShowProgress(std::uint64_t job, ProgressMailbox& mailbox);
  void Apply(std::uint64_t job, FetchedSitemap& fetched);
  void ShowIdle();

  std::vector<SitemapMatch>& matches_;
  MainWindow* window_ = nullptr;
  // UI thread: the fetch the window shows, until it is applied or cancelled.
  struct Current {
    std::uint64_t id = 0;
    std::shared_ptr<http::Cancellation> cancel;
    bool fromBox = false;
  };
  std::optional<Current> current_;
  std::uint64_t nextId_ = 1;
  std::atomic<int> running_{0};
  // Each fetch's thread, joined once it has said it is done, or at the end.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void JoinFinished();
  std::vector<Worker> workers_;
};
