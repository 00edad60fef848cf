// The program's state, each part holding its own: the success log and the IndexNow log,
// the push ledger, the mapped skin kit, the last sitemap matches, the services the
// batches run over, the start button and the fetch button. An ordinary object, made
// before the window and destroyed after the message loop: every thread that touches a
// part is owned and joined by that part (the batch engine's workers by the start button,
// each fetch's thread by the fetch button).
#pragma once

#include <memory>
#include <vector>

#include "app/SitemapButton_win.h"
#include "app/StartButton_win.h"
#include "intake/SitemapMatch.h"
#include "memmodule/MemoryModule.h"
#include "submit/BatchEngine.h"
#include "submit/PushLedger.h"
#include "submit/SuccessLog.h"

struct AppState {
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  SuccessLog successLog;  // opened when the window is created, with its snapshot
  SuccessLog indexNowLog{kIndexNowLogName};  // opened by the first press with IndexNow on
  PushLedger ledger;      // the program folder's, its lines the window's
  // Never unmapped: the kit's hooks may be called until the process ends, and
  // destroying the module neither unmaps it nor tells it to detach.
  MemoryModule skinKit;
  std::vector<SitemapMatch> sitemapMatches;
  std::unique_ptr<SubmitServices> services;
  // Destroyed before the services, the matches, the log and the ledger they use.
  StartButton start;
  SitemapButton sitemap;
};

// The whole program: start-up, the message loop and the end. Returns the exit code.
int RunProgram();
