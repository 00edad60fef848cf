// One list of rows, submitted once by the window (press to summary box) and once by
// quenlo-cli (process start to exit, the sitemap's download included, which is also
// timed alone), each into a fresh folder with the same number of workers, in the order
// asked for (the machine's load drifts, so run.sh takes both orders).
// Arguments: rows, threads, the push endpoint, the peers' settings (JSON), a label, and
// "console-first" to run quenlo-cli first.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConsoleRun.h"
#include "PeersClient.h"
#include "ProgramDriver.h"
#include "harness/TestSupport.h"
#include "intake/SitemapFetchOnline.h"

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

struct Measured {
  bool ended = false;
  double ms = 0;
  int accepted = 0;
  std::string line;
};

// The window: the list fetched, then from the press to the summary box.
Measured MeasureWindow(e2e::PeersClient& peers, int rows, int threads, const std::string& endpoint,
                       const std::string& sitemap) {
  Measured m;
  testsupport::TempDir dir(L"bench-window");
  testsupport::WriteBytes(dir.File(L"mip_push.ini"), "[mip_push]\r\nthreads=" + std::to_string(threads) + "\r\n");
  e2e::ProgramDriver program(dir.path(), true, testsupport::Processors::kAll);
  if (!program.ready()) {
    m.line = "the program's window was not found";
    return m;
  }
  program.SetEndpoint(WideOf(endpoint));
  if (program.FetchSitemap(WideOf(sitemap)) != rows) {
    m.line = "the list was not filled";
    return m;
  }
  const double t0 = NowMs();
  program.PressStart();
  m.ended = program.WaitForBatchEnd(static_cast<DWORD>(rows) * 400 + 60000);
  m.ms = NowMs() - t0;
  m.accepted = peers.Counts().accepted;
  program.Close(60000);
  char text[256];
  std::snprintf(text, sizeof text, "window, %d rows, %d workers: %s; press to summary %.0f ms, %.1f rows/s; accepted %d",
                rows, threads, m.ended ? "ended" : "DID NOT END", m.ms, rows * 1000.0 / m.ms, m.accepted);
  m.line = text;
  return m;
}

// quenlo-cli: from its start to its exit, the sitemap's download included (also timed alone).
Measured MeasureConsole(e2e::PeersClient& peers, int rows, int threads, const std::string& endpoint,
                        const std::string& sitemap) {
  Measured m;
  const double f0 = NowMs();
  const FetchedSitemap fetched = FetchSitemapOnline(sitemap);
  const double fetchMs = NowMs() - f0;
  testsupport::TempDir dir(L"bench-console");
  const double t0 = NowMs();
  e2e::ConsoleOptions options;
  options.processors = testsupport::Processors::kAll;
  e2e::ConsoleRun run({L"--dir", dir.path(), L"--sitemap", WideOf(sitemap), L"--endpoint", WideOf(endpoint),
                       L"--threads", std::to_wstring(threads), L"--quiet"},
                      options);
  m.ended = run.Wait(static_cast<DWORD>(rows) * 400 + 60000);
  m.ms = NowMs() - t0;
  m.accepted = peers.Counts().accepted;
  char text[512];
  std::snprintf(text, sizeof text,
                "quenlo-cli, %d rows, %d workers: %s (exit %lu); start to exit %.0f ms, %.1f rows/s; sitemap "
                "download alone %.0f ms (%zu rows), so the batch %.0f ms, %.1f rows/s; pushed lines %d, accepted %d",
                rows, threads, m.ended ? "ended" : "DID NOT END", run.ExitCode(), m.ms, rows * 1000.0 / m.ms, fetchMs,
                fetched.rows.size(), m.ms - fetchMs, rows * 1000.0 / (m.ms - fetchMs),
                CountLines(run.Out(), "pushed\t"), m.accepted);
  m.line = text;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::printf("usage: bench_cli ROWS THREADS ENDPOINT PEERS_JSON LABEL [console-first]\n");
    return 2;
  }
  const int rows = std::atoi(argv[1]);
  const int threads = std::atoi(argv[2]);
  const std::string endpoint = argv[3];
  const std::string peersJson = argv[4];
  const std::string label = argv[5];
  const bool consoleFirst = argc > 6 && std::string(argv[6]) == "console-first";

  e2e::PeersClient peers;
  if (!peers.Reset(peersJson)) {
    std::printf("the peers do not answer\n");
    return 1;
  }
  std::vector<std::string> addresses;
  for (int i = 0; i < rows; ++i) {
    addresses.push_back(std::string(e2e::kSiteRoot) + "/cli-bench/" + std::to_string(i) + ".html");
  }
  peers.PutSitemap("cli-bench", e2e::SitemapOf(addresses));
  const std::string sitemap = std::string(e2e::kSiteRoot) + "/sitemap/cli-bench";

  bool ended = true;
  for (int turn = 0; turn < 2; ++turn) {
    // Each program pushes every row: the peers forget the other's pushes in between.
    peers.Reset(peersJson);
    const bool console = (turn == 0) == consoleFirst;
    const Measured m = console ? MeasureConsole(peers, rows, threads, endpoint, sitemap)
                               : MeasureWindow(peers, rows, threads, endpoint, sitemap);
    ended = ended && m.ended;
    std::printf("%s: %s\n", label.c_str(), m.line.c_str());
    std::fflush(stdout);
  }
  return ended ? 0 : 1;
}
