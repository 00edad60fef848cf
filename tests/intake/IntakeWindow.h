// A real main window in the test process, with the UI dispatcher and OLE, and helpers
// to read the URL list and to run a sitemap fetch to its end while answering its boxes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "base/WinHandles_win.h"
#include "intake/BoxWatcher.h"
#include "intake/Intake.h"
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
  // The fetch wired to this window, keeping the matches here, as the program wires it.
  [[nodiscard]] SitemapFetchHooks FetchHooks();
  [[nodiscard]] const std::vector<SitemapMatch>& matches() const { return matches_; }

 private:
  [[nodiscard]] MainWindowHandlers Handlers();

  ScopedCoInit ole_{true};
  MainWindow window_{Handlers()};
  std::vector<SitemapMatch> matches_;
  bool created_ = false;
};

// Column 0 of every row, in order.
[[nodiscard]] TextArray Rows();

struct FetchOutcome {
  bool finished = false;
  std::vector<SeenBox> boxes;
};

// Types the address into the sitemap box, runs FetchSitemap and handles messages until
// its result has been applied; every box it shows is answered and recorded.
FetchOutcome RunFetch(IntakeWindow& w, const std::string& address, DWORD timeoutMs = 60000);

// Handles this thread's messages for about the given time.
void PumpFor(DWORD ms);

}  // namespace intaketest
