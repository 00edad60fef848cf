// The duplicate test at scale: 100,000 lookups, half of them hits, against a success log
// of 1,000,000 lines, and the one-time indexing of that log when the window opens.
#include <chrono>
#include <cstdio>
#include <string>

#include "submit/LogIndex.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

std::string Address(int i) { return "https://www.example-site.cn/news/2026/12/article-" + std::to_string(i) + ".html"; }

}  // namespace

int main() {
  constexpr int kLines = 1000000;
  constexpr int kLookups = 100000;
  std::string log;
  log.reserve(static_cast<std::size_t>(kLines) * 64);
  for (int i = 0; i < kLines; ++i) log += Address(i * 2) + "\r\n";

  LogIndex lines;
  const auto t0 = Clock::now();
  lines.Assign(log);
  const auto t1 = Clock::now();

  int hits = 0;
  std::string probe;
  const auto t2 = Clock::now();
  for (int i = 0; i < kLookups; ++i) {
    // Even numbers are logged, odd ones are not; spread over the whole log.
    probe = Address(i * 20 + (i & 1));
    hits += lines.Contains(probe) ? 1 : 0;
  }
  const auto t3 = Clock::now();

  std::printf("success log: %d lines, %.1f MB\n", kLines, static_cast<double>(log.size()) / 1e6);
  std::printf("indexing the snapshot: %.1f ms\n", Ms(t0, t1));
  std::printf("%d lookups (%d hits): %.1f ms total, %.3f us each (goal: under 1000 ms total)\n", kLookups, hits,
              Ms(t2, t3), Ms(t2, t3) * 1000.0 / kLookups);
  return hits == kLookups / 2 ? 0 : 1;
}
