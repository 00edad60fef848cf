// Times a site's fetch through a robots.txt of 5 MB (80,000 Sitemap lines naming two
// sitemaps), through FetchSitemapOnline, with the process's peak memory; then the Sitemap
// lines of a 5 MB robots.txt of 80,000 lines naming 40,000 sitemaps, each twice, taken
// each once (RobotsSitemaps over the whole text). Best of three runs each.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "intake/SiteAddress.h"
#include "intake/SitemapFetchOnline.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
double Mb(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void PrintPeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return;
  std::printf("  peak memory so far: private bytes %.1f MB, working set %.1f MB\n", Mb(counters.PeakPagefileUsage),
              Mb(counters.PeakWorkingSetSize));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_intake_robots <site with a 5 MB robots.txt>\n");
    return 2;
  }
  double best = 1e300;
  FetchedSitemap fetched;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = Clock::now();
    fetched = FetchSitemapOnline(argv[1]);
    best = std::min(best, Ms(t0, Clock::now()));
  }
  if (!fetched.fetchFailure.empty() || fetched.rows.empty()) {
    std::fprintf(stderr, "site fetch failed: %s\n", fetched.fetchFailure.c_str());
    return 1;
  }
  std::printf("site fetch through a 5 MB robots.txt of 80,000 Sitemap lines: %zu sitemaps, %zu rows: %.1f ms\n",
              fetched.sitemaps.size(), fetched.rows.size(), best);
  PrintPeakMemory();

  std::string robots;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40000; ++i) {
      std::string line = "Sitemap: https://example.com/sitemaps/part-" + std::to_string(i) + ".xml # ";
      line.append(64 - line.size(), 'p');
      robots += line + "\n";
    }
  }
  std::size_t found = 0;
  best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = Clock::now();
    found = RobotsSitemaps(robots, "https://example.com").size();
    best = std::min(best, Ms(t0, Clock::now()));
  }
  std::printf("Sitemap lines of a %zu-byte robots.txt (80,000 lines, 40,000 sitemaps each named twice): %zu: %.1f ms\n",
              robots.size(), found, best);
  return 0;
}
