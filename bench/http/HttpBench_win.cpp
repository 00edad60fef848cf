// Times N POSTs through HttpRequest to one URL (each a fresh session, connection and
// thread, as every call makes them) and prints the per-request figures. As in the
// program, the main thread holds OLE while a worker thread makes the requests; with
// --cold nothing holds COM between calls, so each call also starts and ends COM for the
// process; with --session the requests go through one kept session (HttpSession); with
// --post through the POST verb's kept session (PostSession), as the program's workers
// make theirs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/WinHandles_win.h"
#include "http/HttpRequest.h"
#include "http/HttpSession.h"
#include "http/Verbs.h"

namespace {

// One POST of body: the answer's text and its status text.
using PostOnce = std::function<std::pair<Text, Text>(const char* url, const Text& body)>;

int Run(const char* url, int count, const char* name, const char* label, const PostOnce& post) {
  const Text body = "url=https://site.quenlo.test/page/1.html";
  LARGE_INTEGER frequency, start, end, first, last;
  ::QueryPerformanceFrequency(&frequency);
  std::vector<double> ms;
  int failures = 0;
  ::QueryPerformanceCounter(&first);
  for (int i = 0; i < count; ++i) {
    ::QueryPerformanceCounter(&start);
    const auto [answer, status] = post(url, body);
    ::QueryPerformanceCounter(&end);
    if (status != "200 OK" || answer != body) ++failures;
    ms.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
  }
  ::QueryPerformanceCounter(&last);
  const double totalMs =
      1000.0 * static_cast<double>(last.QuadPart - first.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
  std::printf("%s%s %s: %d requests, %d failed, total %.1f ms, mean %.2f ms, median %.2f ms, p95 %.2f ms\n", name,
              label, url, count, failures, totalMs, count ? totalMs / count : 0.0, at(0.5), at(0.95));
  if (*label == 0) std::printf("RESULT mean_ms=%.3f\n", count ? totalMs / count : 0.0);
  return failures == 0 ? 0 : 1;
}

std::pair<Text, Text> OnePost(const char* url, const Text& body) {
  http::HttpOptions options;
  Text answer = http::HttpRequest(url, http::kMethodPost, body, options);
  return {std::move(answer), std::move(options.statusText)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_http URL COUNT [--cold | --session | --post]\n");
    return 2;
  }
  const char* url = argv[1];
  const int count = std::atoi(argv[2]);
  const std::string mode = argc > 3 ? argv[3] : "";
  if (mode == "--cold") return Run(url, count, "HttpRequest", " (cold COM)", OnePost);
  ScopedCoInit ole(true);
  int result = 0;
  std::thread worker([&] {
    if (mode == "--session") {
      http::HttpSession session;
      result = Run(url, count, "HttpSession", " (kept)", [&](const char* u, const Text& body) {
        http::HttpOptions options;
        Text answer = session.Request(u, http::kMethodPost, body, options);
        return std::pair<Text, Text>(std::move(answer), std::move(options.statusText));
      });
    } else if (mode == "--post") {
      // The program's limits for its services' answers.
      http::PostSession session;
      result = Run(url, count, "PostSession", " (kept)", [&](const char* u, const Text& body) {
        http::PostRequest request;
        request.url = u;
        request.body = body;
        request.maxAnswerBytes = 1 << 20;
        request.deadline = std::chrono::seconds(60);
        request.silentPhaseLimit = std::chrono::seconds(30);
        const http::PostAnswer answer = session.Post(request);
        return std::pair<Text, Text>(BytesToText(answer.body), answer.statusText);
      });
    } else {
      result = Run(url, count, "HttpRequest", "", OnePost);
    }
  });
  worker.join();
  return result;
}
