// The process-wide record, holding each part's own state together: the success log,
// the mapped skin kit, the last sitemap matches, the services the batches run over, the
// window's batch and the fetch button.
#pragma once

#include <memory>
#include <vector>

#include "app/ProgramBatch_win.h"
#include "app/SitemapButton_win.h"
#include "intake/SitemapMatch.h"
#include "memmodule/MemoryModule.h"
#include "submit/BatchEngine.h"
#include "submit/SuccessLog.h"

struct AppState {
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  SuccessLog successLog;  // opened when the window is created, with its snapshot
  MemoryModule skinKit;
  std::vector<SitemapMatch> sitemapMatches;
  std::unique_ptr<BatchServices> services;
  ProgramBatch batch;
  SitemapButton sitemap;
};

// The clean-up after the message loop: what no thread that may still run touches.
void ExitCleanup(AppState& app);

// The whole program: start-up, the message loop and the clean-up. Returns the exit code.
int RunProgram();
