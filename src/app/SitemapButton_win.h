// The fetch button ("获取数据"): the sitemap's download and search on a thread of their
// own, so the window keeps answering, and on the UI thread the rows into the list, the
// messages and the xmlurl setting. The start button is off while a fetch runs, as the
// fetch will replace the list.
#pragma once

#include <vector>

#include "intake/SitemapHarvest.h"
#include "intake/SitemapMatch.h"

class MainWindow;

class SitemapButton {
 public:
  // Where the last fetch's matches are kept.
  explicit SitemapButton(std::vector<SitemapMatch>& matches) : matches_(matches) {}
  SitemapButton(const SitemapButton&) = delete;
  SitemapButton& operator=(const SitemapButton&) = delete;

  // The window the fetch reads and fills, from its creation to its destruction; a fetch
  // that ends once the window is gone shows nothing.
  void Attach(MainWindow* window) { window_ = window; }
  // UI thread: starts a fetch of the sitemap box's address; nothing while one runs.
  void Press();
  // From the press until its result has been put in the list and shown.
  [[nodiscard]] bool InProgress() const { return inProgress_; }

 private:
  void Apply(SitemapHarvest& harvest);

  std::vector<SitemapMatch>& matches_;
  MainWindow* window_ = nullptr;
  bool inProgress_ = false;  // UI thread
};
