// Times one fetch of a sitemap index with its children, through FetchSitemapOnline: the
// download of every document, the search and the decoding, to rows in memory. One fetch
// per run of the program, so each starts on new connections as a fetch after start-up
// does, and the process's peak memory is the fetch's own. Prints "index fetch: N rows
// from M children, P at once: T ms" and the peak private bytes and working set.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "intake/SitemapFetchOnline.h"

namespace {

double Mb(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void PrintPeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) {
    std::printf("peak memory: not readable\n");
    return;
  }
  std::printf("peak memory: private bytes %.1f MB, working set %.1f MB\n", Mb(counters.PeakPagefileUsage),
              Mb(counters.PeakWorkingSetSize));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_intake_index <index address> <children at once>\n");
    return 2;
  }
  FetchControl control;
  control.parallel = std::atoi(argv[2]);
  std::size_t documents = 0;
  control.progress = [&](const FetchProgress& p) { documents = p.total; };
  const auto t0 = std::chrono::steady_clock::now();
  const FetchedSitemap fetched = FetchSitemapOnline(argv[1], control);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!fetched.fetchFailure.empty() || !fetched.skippedChildren.empty() || fetched.rows.empty()) {
    std::fprintf(stderr, "index fetch failed: %s (%zu children skipped%s%s)\n", fetched.fetchFailure.c_str(),
                 fetched.skippedChildren.size(), fetched.skippedChildren.empty() ? "" : ", the first: ",
                 fetched.skippedChildren.empty() ? "" : fetched.skippedChildren[0].cause.c_str());
    PrintPeakMemory();
    return 1;
  }
  std::printf("index fetch: %zu rows from %zu children, %d at once: %.1f ms\n", fetched.rows.size(),
              documents - 1, control.parallel, ms);
  PrintPeakMemory();
  return 0;
}
