// Times one fetch of a sitemap index with its children, through DownloadSitemap: the
// download of every document, the search and the decoding, to rows in memory. One fetch
// per run of the program, so each starts on new connections as a fetch after start-up
// does, and the process's peak memory is the fetch's own. Prints "index fetch: N rows
// from M children, P at once: T ms" and the peak private bytes and working set.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "intake/SitemapDownload.h"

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
  HarvestControl control;
  control.parallel = std::atoi(argv[2]);
  std::size_t documents = 0;
  control.progress = [&](const HarvestProgress& p) { documents = p.total; };
  const auto t0 = std::chrono::steady_clock::now();
  const SitemapHarvest harvest = DownloadSitemap(argv[1], control);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!harvest.fetchFailure.empty() || !harvest.skippedChildren.empty() || harvest.rows.empty()) {
    std::fprintf(stderr, "index fetch failed: %s (%zu children skipped%s%s)\n", harvest.fetchFailure.c_str(),
                 harvest.skippedChildren.size(), harvest.skippedChildren.empty() ? "" : ", the first: ",
                 harvest.skippedChildren.empty() ? "" : harvest.skippedChildren[0].cause.c_str());
    PrintPeakMemory();
    return 1;
  }
  std::printf("index fetch: %zu rows from %zu children, %d at once: %.1f ms\n", harvest.rows.size(),
              documents - 1, control.parallel, ms);
  PrintPeakMemory();
  return 0;
}
