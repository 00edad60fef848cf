// A batch of 10,000 rows through the real program against the local peers, the
// validator answering "[]" at once: time per row, the program's own overhead per row,
// the peak thread count and the main thread's CPU time during the batch.
// Argument 1: curl's time in ms for the same two requests (run.sh measures it).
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

// Sums every "serviceNs":N of the peers' record.
double SumServiceMs(const std::string& record) {
  double total = 0;
  const std::string key = "\"serviceNs\":";
  for (std::size_t at = record.find(key); at != std::string::npos; at = record.find(key, at + 1)) {
    total += std::atof(record.c_str() + at + key.size()) / 1e6;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const double curlPairMs = argc > 1 ? std::atof(argv[1]) : 0.0;
  const int rows = argc > 2 ? std::atoi(argv[2]) : 10000;

  e2e::PeersClient peers;
  if (!peers.Reset("{\"validator\":{\"mode\":\"instant\"}}")) {
    std::printf("the peers do not answer\n");
    return 1;
  }
  std::vector<std::string> addresses;
  for (int i = 0; i < rows; ++i)
    addresses.push_back(std::string(e2e::kSiteRoot) + "/bench/" + std::to_string(i) + ".html");
  peers.PutSitemap("bench", e2e::SitemapOf(addresses));

  testsupport::TempDir dir(L"bench");
  e2e::ProgramDriver program(dir.path());
  if (!program.ready()) {
    std::printf("the program's window was not found\n");
    return 1;
  }
  program.SetEndpoint(e2e::kEndpointW);
  if (program.FetchSitemap(std::wstring(e2e::kSiteRootW) + L"/sitemap/bench") != rows) {
    std::printf("the list was not filled\n");
    return 1;
  }

  const DWORD pid = program.processId();
  int peakThreads = e2e::ThreadCount(pid);
  const int threadsBefore = peakThreads;
  const std::vector<std::wstring> originsBefore = e2e::ThreadOrigins(pid);
  const unsigned long long cpuBefore = e2e::MainThreadCpu(pid);
  LARGE_INTEGER frequency, t0, t1;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&t0);
  program.PressStart();
  const DWORD limit = ::GetTickCount() + static_cast<DWORD>(rows) * 50 + 60000;
  int accepted = 0;
  std::vector<std::wstring> peakOrigins = originsBefore;
  // Thread snapshots are costly under Wine, so they are taken every 200 ms only.
  for (int tick = 0; ::GetTickCount() < limit; ++tick) {
    if (tick % 4 == 0) {
      const int now = e2e::ThreadCount(pid);
      if (now > peakThreads) {
        peakThreads = now;
        peakOrigins = e2e::ThreadOrigins(pid);
      }
    }
    accepted = peers.Counts().accepted;
    if (accepted >= rows) break;
    ::Sleep(50);
  }
  ::QueryPerformanceCounter(&t1);
  const unsigned long long cpuAfter = e2e::MainThreadCpu(pid);
  peakThreads = std::max(peakThreads, e2e::ThreadCount(pid));

  const double wallMs =
      static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  const double perRowMs = wallMs / rows;
  const double peersMs = SumServiceMs(peers.Record()) / rows;
  const double mainCpuMs = static_cast<double>(cpuAfter - cpuBefore) / 10000.0;
  // Results reach the list on the UI thread's next update, a moment after the push.
  const bool lastRowDone = program.WaitUntil([&] { return program.Cell(rows - 1, 2) == L"提交成功"; }, 5000);

  std::printf("rows: %d, accepted by the push endpoint: %d, last row shows success: %s\n", rows, accepted,
              lastRowDone ? "yes" : "no");
  std::printf("batch wall time: %.0f ms, per row: %.2f ms\n", wallMs, perRowMs);
  std::printf("peers' own time per row (both requests): %.3f ms\n", peersMs);
  std::printf("program overhead per row (its time minus the peers'): %.2f ms\n", perRowMs - peersMs);
  if (curlPairMs > 0) {
    std::printf("curl, the same two requests: %.2f ms; program per row / curl: %.2f (goal: at most 1.5)\n", curlPairMs,
                perRowMs / curlPairMs);
    std::printf("program overhead beyond curl per row: %.2f ms\n", perRowMs - curlPairMs);
  }
  std::printf("threads: %d before the press, peak %d during the batch (goal: at most 3)\n", threadsBefore, peakThreads);
  auto describe = [](const std::vector<std::wstring>& origins) {
    std::string text;
    for (const std::wstring& o : origins) {
      if (!text.empty()) text += ", ";
      for (const wchar_t c : o) text += c < 128 ? static_cast<char>(c) : '?';
    }
    return text;
  };
  std::printf("threads by where they start, before: %s\n", describe(originsBefore).c_str());
  std::printf("threads by where they start, at the peak: %s\n", describe(peakOrigins).c_str());
  std::printf("main thread CPU during the batch: %.0f ms = %.2f %% of the wall time (goal: under 2 %%)\n", mainCpuMs,
              100.0 * mainCpuMs / wallMs);
  program.Close(60000);
  return accepted >= rows ? 0 : 1;
}
