// The two ways of filling the URL list: a dropped text file and the sitemap fetch.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "intake/SitemapMatch.h"

// The drop target's file-dropped handler: the dropped paths, one alone or each
// followed by CR LF.
void ImportDroppedFile(std::string_view droppedPaths);

// What the sitemap fetch needs of the window and of the program's state, handed in by
// whoever wires the fetch button. The callables run on the UI thread.
struct SitemapFetchHooks {
  std::function<Text()> readAddress;        // the sitemap box's text
  std::function<void(bool)> enableButton;   // the fetch button, off while a fetch runs
  std::vector<SitemapMatch>* matches = nullptr;  // where the last fetch's matches are kept
  // Queues a closure for the UI thread and returns at once; false when it cannot (the
  // window, and with it the UI thread's dispatcher, is gone). The fetch's result is
  // applied through it.
  std::function<bool(std::function<void()>)> postToUiThread;
};

// The click handler of the fetch button.
void FetchSitemap(const SitemapFetchHooks& hooks);
