// The process-wide record, holding each part's own state together: the success log and
// its snapshot, the mapped skin kit and the last sitemap matches.
#pragma once

#include <vector>

#include "intake/SitemapMatch.h"
#include "memmodule/MemoryModule.h"
#include "submit/SuccessLog.h"

struct AppState {
  SuccessLog successLog;  // with successSnapshot, the log's text when the window was created
  MemoryModule skinKit;
  std::vector<SitemapMatch> sitemapMatches;
};

// The record itself; it exists from the start of the program to the end of the process.
[[nodiscard]] AppState& App();

// The window's created and destroying events, and the clean-up after the message loop.
class MainWindow;
void OnMainWindowCreated(MainWindow& window);
void OnMainWindowDestroying();
void ExitCleanup();

// The whole program: start-up, the message loop and the clean-up. Returns the exit code.
int RunProgram();
