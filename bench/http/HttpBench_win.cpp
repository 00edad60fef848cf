// Times N POSTs through HttpRequest to one URL (each a fresh session, connection and
// thread, as every call makes them) and prints the per-request figures. As in the
// program, the main thread holds OLE while a worker thread makes the requests; with
// --cold nothing holds COM between calls, so each call also starts and ends COM for the
// process; with --session the requests go through one kept session (HttpSession), as
// the program's workers make theirs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/WinHandles_win.h"
#include "http/HttpRequest.h"
#include "http/HttpSession.h"

namespace {

int Run(const char* url, int count, const char* label, http::HttpSession* session = nullptr) {
  const Text body = "url=https://site.quenlo.test/page/1.html";
  LARGE_INTEGER frequency, start, end, first, last;
  ::QueryPerformanceFrequency(&frequency);
  std::vector<double> ms;
  int failures = 0;
  ::QueryPerformanceCounter(&first);
  for (int i = 0; i < count; ++i) {
    http::HttpOptions options;
    ::QueryPerformanceCounter(&start);
    const Text answer = session ? session->Request(url, http::kMethodPost, body, options)
                                : http::HttpRequest(url, http::kMethodPost, body, options);
    ::QueryPerformanceCounter(&end);
    if (options.statusText != "200 OK" || answer != body) ++failures;
    ms.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
  }
  ::QueryPerformanceCounter(&last);
  const double totalMs =
      1000.0 * static_cast<double>(last.QuadPart - first.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
  std::printf("%s%s %s: %d requests, %d failed, total %.1f ms, mean %.2f ms, median %.2f ms, p95 %.2f ms\n",
              session ? "HttpSession" : "HttpRequest", label, url, count, failures, totalMs,
              count ? totalMs / count : 0.0, at(0.5), at(0.95));
  if (*label == 0) std::printf("RESULT mean_ms=%.3f\n", count ? totalMs / count : 0.0);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_http URL COUNT [--cold | --session]\n");
    return 2;
  }
  const char* url = argv[1];
  const int count = std::atoi(argv[2]);
  if (argc > 3 && std::strcmp(argv[3], "--cold") == 0) return Run(url, count, " (cold COM)");
  const bool kept = argc > 3 && std::strcmp(argv[3], "--session") == 0;
  ScopedCoInit ole(true);
  int result = 0;
  std::thread worker([&] {
    http::HttpSession session;
    result = Run(url, count, kept ? " (kept)" : "", kept ? &session : nullptr);
  });
  worker.join();
  return result;
}
