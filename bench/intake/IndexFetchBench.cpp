// Times one fetch of a sitemap index with its children, through DownloadSitemap: the
// download of every document, the search and the decoding, to rows in memory. One fetch
// per run of the program, so each starts on new connections as a fetch after start-up
// does. Prints "index fetch: N rows from M children, P at once: T ms".
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "intake/SitemapDownload.h"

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
    std::fprintf(stderr, "index fetch failed: %s (%zu children skipped)\n", harvest.fetchFailure.c_str(),
                 harvest.skippedChildren.size());
    return 1;
  }
  std::printf("index fetch: %zu rows from %zu children, %d at once: %.1f ms\n", harvest.rows.size(),
              documents - 1, control.parallel, ms);
  return 0;
}
