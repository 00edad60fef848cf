// One batch of the real program against the peers, with a given number of workers:
// the wall time from the press to the summary box, rows per second, the peak thread
// count (all, and the program's own), the main thread's CPU share, and how many
// connections the requests came on. (Its memory is read by run.sh: Wine gives no other
// process's counters.)
// Arguments: rows, threads, every how many rows a page is invalid (0: none), the push
// endpoint, the peers' settings (JSON), a label for the printed line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PeersClient.h"
#include "ProgramDriver.h"
#include "harness/TestSupport.h"

namespace {

std::wstring WideOf(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::printf("usage: bench_parallel ROWS THREADS INVALID_EVERY ENDPOINT PEERS_JSON LABEL\n");
    return 2;
  }
  const int rows = std::atoi(argv[1]);
  const int threads = std::atoi(argv[2]);
  const int invalidEvery = std::atoi(argv[3]);
  const std::string endpoint = argv[4];
  const std::string peersJson = argv[5];
  const std::string label = argv[6];

  e2e::PeersClient peers;
  if (!peers.Reset(peersJson)) {
    std::printf("the peers do not answer\n");
    return 1;
  }
  std::vector<std::string> addresses;
  addresses.reserve(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    const bool invalid = invalidEvery > 0 && i % invalidEvery == invalidEvery - 1;
    addresses.push_back(std::string(e2e::kSiteRoot) + (invalid ? "/bench/invalid-" : "/bench/") + std::to_string(i) +
                        ".html");
  }
  peers.PutSitemap("parallel", e2e::SitemapOf(addresses));

  testsupport::TempDir dir(L"bench");
  testsupport::WriteBytes(dir.File(L"mip_push.ini"), "[mip_push]\r\nthreads=" + std::to_string(threads) + "\r\n");
  e2e::ProgramDriver program(dir.path(), true, testsupport::Processors::kAll);
  if (!program.ready()) {
    std::printf("the program's window was not found\n");
    return 1;
  }
  program.SetEndpoint(WideOf(endpoint));
  if (program.FetchSitemap(std::wstring(e2e::kSiteRootW) + L"/sitemap/parallel") != rows) {
    std::printf("the list was not filled\n");
    return 1;
  }

  const DWORD pid = program.processId();
  const int threadsBefore = e2e::ThreadCount(pid);
  int peakThreads = threadsBefore;
  std::vector<std::wstring> peakOrigins = e2e::ThreadOrigins(pid);
  const unsigned long long cpuBefore = e2e::MainThreadCpu(pid);
  LARGE_INTEGER frequency, t0, t1;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&t0);
  program.PressStart();
  const DWORD limit = ::GetTickCount() + static_cast<DWORD>(rows) * 400 + 60000;
  bool ended = false;
  // Thread snapshots are costly under Wine, so they are taken every 200 ms only; the
  // end is looked for every 10 ms.
  for (int tick = 0; ::GetTickCount() < limit; ++tick) {
    if (program.WaitForBatchEnd(0)) {
      ended = true;
      break;
    }
    if (tick % 20 == 0) {
      const int now = e2e::ThreadCount(pid);
      if (now > peakThreads) {
        peakThreads = now;
        peakOrigins = e2e::ThreadOrigins(pid);
      }
    }
    ::Sleep(10);
  }
  ::QueryPerformanceCounter(&t1);
  const unsigned long long cpuAfter = e2e::MainThreadCpu(pid);

  const double wallMs =
      static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  const double mainCpuMs = static_cast<double>(cpuAfter - cpuBefore) / 10000.0;
  const e2e::PeerCounts counts = peers.Counts();
  const int own = static_cast<int>(std::count(peakOrigins.begin(), peakOrigins.end(), L"quenlo.exe"));
  const std::vector<std::wstring> summaries = program.Summaries();
  // The box's five numbers, in its order (the console cannot show its Chinese).
  std::string summary;
  if (!summaries.empty()) {
    bool inNumber = false;
    for (const wchar_t c : summaries.back()) {
      const bool digit = c >= L'0' && c <= L'9';
      if (digit && !inNumber) summary += ' ';
      if (digit) summary += static_cast<char>(c);
      inNumber = digit;
    }
  }

  std::printf("%s: %d rows, %s; wall %.0f ms, %.1f rows/s; threads %d before, peak %d (%d starting in quenlo.exe); "
              "main-thread CPU %.0f ms = %.2f %%\n",
              label.c_str(), rows, ended ? "ended" : "DID NOT END", wallMs, rows * 1000.0 / wallMs, threadsBefore,
              peakThreads, own, mainCpuMs, 100.0 * mainCpuMs / wallMs);
  std::printf("%s: validator %d requests on %d connections, push %d requests on %d connections, accepted %d; "
              "summary counts (pushed repeated invalid failed not-sent):%s\n",
              label.c_str(), counts.validator, counts.validatorConnections, counts.push, counts.pushConnections,
              counts.accepted, summary.c_str());
  std::string origins;
  for (const std::wstring& o : peakOrigins) {
    if (!origins.empty()) origins += ", ";
    for (const wchar_t c : o) origins += c < 128 ? static_cast<char>(c) : '?';
  }
  std::printf("%s: threads at the peak by where they start: %s\n", label.c_str(), origins.c_str());
  program.Close(60000);
  return ended ? 0 : 1;
}
