// The process-wide record: the success log, its snapshot, the skin kit, the submission
// lock and the last sitemap matches.
#pragma once

#include <mutex>
#include <vector>

#include "app/Files.h"
#include "app/Text.h"
#include "memmodule/MemoryModule.h"
#include "ui/SitemapMatch.h"

// Serialises the submission of rows: one URL is in progress at any time.
using SubmissionLock = std::mutex;

struct AppState {
  FileHandle successLog = 0;
  Text successSnapshot;  // the success log's text when the window was created; never changes after
  MemoryModule skinKit;
  SubmissionLock submissionLock;
  std::vector<SitemapMatch> sitemapMatches;
};

// The record itself; it exists from the start of the program to the end of the process.
[[nodiscard]] AppState& App();

// The window's created and destroying events, and the clean-up after the message loop.
void OnMainWindowCreated();
void OnMainWindowDestroying();
void ExitCleanup();

// The whole program: start-up, the message loop and the clean-up. Returns the exit code.
int RunProgram();
