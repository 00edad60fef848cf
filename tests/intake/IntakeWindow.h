// A real main window in the test process, with the UI dispatcher and OLE and the fetch
// button wired as the program wires it, and helpers to read the URL list and to run a
// sitemap fetch to its end while answering its boxes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/SitemapButton_win.h"
#include "base/Text.h"
#include "base/WinHandles_win.h"
#include "intake/BoxWatcher.h"
#include "ui/MainWindow_win.h"

namespace intaketest {

class IntakeWindow {
 public:
  IntakeWindow();
  ~IntakeWindow();
  IntakeWindow(const IntakeWindow&) = delete;
  IntakeWindow& operator=(const IntakeWindow&) = delete;

  [[nodiscard]] bool ok() const { return created_; }
  MainWindow& window() { return window_; }
  SitemapButton& fetch() { return fetch_; }
  [[nodiscard]] const std::vector<SitemapMatch>& matches() const { return matches_; }
  // Column 0 of every row, in order.
  [[nodiscard]] TextArray Rows() const;

 private:
  [[nodiscard]] MainWindowHandlers Handlers();

  ScopedCoInit ole_{true};
  std::vector<SitemapMatch> matches_;
  SitemapButton fetch_{matches_};
  MainWindow window_{Handlers()};
  bool created_ = false;
};

struct FetchOutcome {
  bool finished = false;
  std::vector<SeenBox> boxes;
};

// Types the address into the sitemap box, presses the fetch button and handles messages
// until its result has been applied; every box it shows is answered and recorded.
FetchOutcome RunFetch(IntakeWindow& w, const std::string& address, DWORD timeoutMs = 60000);

}  // namespace intaketest
