// One list of rows, submitted once by the window (press to summary box) and once by
// quenlo-cli (process start to exit, the sitemap's download included, which is also
// timed alone), each into a fresh folder with the same number of workers.
// Arguments: rows, threads, the push endpoint, the peers' settings (JSON), a label.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConsoleRun.h"
#include "PeersClient.h"
#include "ProgramDriver.h"
#include "harness/TestSupport.h"
#include "intake/SitemapDownload.h"

namespace {

std::wstring WideOf(const std::string& s) { return std::wstring(s.begin(), s.end()); }

double NowMs() {
  LARGE_INTEGER frequency, now;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

int CountLines(const std::string& text, const std::string& start) {
  int n = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, start.size(), start) == 0) ++n;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::printf("usage: bench_cli ROWS THREADS ENDPOINT PEERS_JSON LABEL\n");
    return 2;
  }
  const int rows = std::atoi(argv[1]);
  const int threads = std::atoi(argv[2]);
  const std::string endpoint = argv[3];
  const std::string peersJson = argv[4];
  const std::string label = argv[5];

  e2e::PeersClient peers;
  if (!peers.Reset(peersJson)) {
    std::printf("the peers do not answer\n");
    return 1;
  }
  std::vector<std::string> addresses;
  for (int i = 0; i < rows; ++i) addresses.push_back(std::string(e2e::kSiteRoot) + "/cli-bench/" + std::to_string(i) + ".html");
  peers.PutSitemap("cli-bench", e2e::SitemapOf(addresses));
  const std::string sitemap = std::string(e2e::kSiteRoot) + "/sitemap/cli-bench";
  const std::string ini = "[mip_push]\r\nthreads=" + std::to_string(threads) + "\r\n";

  // The window.
  double windowMs = 0;
  int windowAccepted = 0;
  bool windowEnded = false;
  {
    testsupport::TempDir dir(L"bench-window");
    testsupport::WriteBytes(dir.File(L"mip_push.ini"), ini);
    e2e::ProgramDriver program(dir.path());
    if (!program.ready()) {
      std::printf("the program's window was not found\n");
      return 1;
    }
    program.SetEndpoint(WideOf(endpoint));
    if (program.FetchSitemap(WideOf(sitemap)) != rows) {
      std::printf("the list was not filled\n");
      return 1;
    }
    const double t0 = NowMs();
    program.PressStart();
    windowEnded = program.WaitForBatchEnd(static_cast<DWORD>(rows) * 400 + 60000);
    windowMs = NowMs() - t0;
    windowAccepted = peers.Counts().accepted;
    program.Close(60000);
  }

  // The console program, on the same list, the peers reset so that every row is pushed again.
  peers.Reset(peersJson);
  const double f0 = NowMs();
  const SitemapHarvest harvest = DownloadSitemap(sitemap);
  const double fetchMs = NowMs() - f0;
  testsupport::TempDir dir(L"bench-console");
  const double t0 = NowMs();
  e2e::ConsoleRun run({L"--dir", dir.path(), L"--sitemap", WideOf(sitemap), L"--endpoint", WideOf(endpoint),
                       L"--threads", std::to_wstring(threads), L"--quiet"});
  const bool consoleEnded = run.Wait(static_cast<DWORD>(rows) * 400 + 60000);
  const double consoleMs = NowMs() - t0;
  const std::string out = run.Out();
  const int pushedLines = CountLines(out, "pushed\t");

  std::printf("%s: window, %d rows, %d workers: %s; press to summary %.0f ms, %.1f rows/s; accepted %d\n",
              label.c_str(), rows, threads, windowEnded ? "ended" : "DID NOT END", windowMs, rows * 1000.0 / windowMs,
              windowAccepted);
  std::printf("%s: quenlo-cli, %d rows, %d workers: %s (exit %lu); start to exit %.0f ms, %.1f rows/s; "
              "sitemap download alone %.0f ms (%zu rows), so the batch %.0f ms, %.1f rows/s; pushed lines %d, "
              "accepted %d\n",
              label.c_str(), rows, threads, consoleEnded ? "ended" : "DID NOT END", run.ExitCode(), consoleMs,
              rows * 1000.0 / consoleMs, fetchMs, harvest.rows.size(), consoleMs - fetchMs,
              rows * 1000.0 / (consoleMs - fetchMs), pushedLines, peers.Counts().accepted);
  return windowEnded && consoleEnded ? 0 : 1;
}
