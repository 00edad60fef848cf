// Times the IndexNow step for many validated rows of one host: first building the
// request bodies alone (the plan and the JSON of each request of 10,000 URLs), then the
// whole step against the local peer's endpoint (run.sh starts it and puts up the key
// file): the key file's GET, the holds on indexnow.txt, the POSTs through the
// program's exchange and the log lines of what was accepted. Prints each time, the
// bytes sent and the process's peak memory after each part.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "submit/BatchEngine.h"
#include "submit/IndexNowBody.h"
#include "submit/IndexNowStep.h"
#include "submit/ProgramServices.h"
#include "submit/SuccessLog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kKey[] = "bench-key-0001";
constexpr char kEndpoint[] = "http://push.quenlo.test:18204/indexnow";

double Mb(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void PrintPeakMemory(const char* after) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) {
    std::printf("%s: peak memory not readable\n", after);
    return;
  }
  std::printf("%s: peak private bytes %.1f MB, peak working set %.1f MB\n", after, Mb(counters.PeakPagefileUsage),
              Mb(counters.PeakWorkingSetSize));
}

// The step's ports over the program's exchange, with the real clock and no stop.
class BenchPorts final : public IndexNowPorts {
 public:
  BenchPorts(SubmitServices& services, IndexNowExchange& exchange) : services_(services), exchange_(exchange) {}
  KeyFileGot GetKeyFile(std::string_view address, std::chrono::milliseconds deadline) override {
    return exchange_.GetKeyFile(address, deadline);
  }
  IndexNowPosted PostJson(std::string_view url, std::string_view body, std::chrono::seconds deadline) override {
    bytes += body.size();
    ++requests;
    const Clock::time_point start = Clock::now();
    IndexNowPosted posted = exchange_.PostJson(url, body, deadline);
    postMs += MsSince(start);
    return posted;
  }
  Text ToUtf8(std::string_view text) override { return services_.ToUtf8(text); }
  Text FromUtf8(std::string_view text) override { return services_.FromUtf8(text); }
  Clock::time_point Now() override { return Clock::now(); }
  bool WaitFor(std::chrono::milliseconds wait) override {
    ::Sleep(static_cast<DWORD>(wait.count()));
    return true;
  }
  std::optional<Clock::time_point> StoppedAt() override { return std::nullopt; }

  std::size_t bytes = 0;
  int requests = 0;
  long long postMs = 0;  // of it in the POSTs, from the request to the answer's end

 private:
  SubmitServices& services_;
  IndexNowExchange& exchange_;
};

std::wstring NewFolder() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"quenlo-indexnow-bench-" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ::DeleteFileW((folder + L"\\indexnow.txt").c_str());
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::vector<std::string> urls;
  urls.reserve(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    urls.push_back("http://site.quenlo.test:18201/articles/2027/01/page-" + std::to_string(i) + ".html");
  }

  // The bodies alone.
  const Clock::time_point built = Clock::now();
  const std::vector<IndexNowRequestPlan> plans = PlanIndexNowRequests(urls);
  std::size_t bodyBytes = 0;
  for (const IndexNowRequestPlan& plan : plans) {
    std::vector<std::string_view> list;
    list.reserve(plan.urls.size());
    for (const std::size_t i : plan.urls) list.push_back(urls[i]);
    bodyBytes += IndexNowBody(plan.origin.host, kKey, "", list).size();
  }
  std::printf("bodies: %d rows of one host in %zu requests, %.1f MB of JSON, built in %lld ms\n", rows, plans.size(),
              Mb(bodyBytes), MsSince(built));
  PrintPeakMemory("bodies");

  // The whole step against the peer.
  std::vector<IndexNowRow> taken;
  taken.reserve(urls.size());
  for (int i = 0; i < rows; ++i) taken.push_back({i, urls[static_cast<std::size_t>(i)]});
  const std::wstring folder = NewFolder();
  SuccessLog log(kIndexNowLogName);
  if (!log.Open(folder)) {
    std::fprintf(stderr, "indexnow.txt could not be opened\n");
    return 1;
  }
  const std::unique_ptr<SubmitServices> services = MakeProgramServices();
  const std::unique_ptr<IndexNowExchange> exchange = services->NewIndexNowExchange();
  BenchPorts ports(*services, *exchange);
  const IndexNowSettings settings{kKey, "", kEndpoint};
  const std::atomic<bool> stop{false};
  const Clock::time_point sent = Clock::now();
  const IndexNowResult result = RunIndexNow(taken, settings, ports, log, stop);
  const long long sendMs = MsSince(sent);
  std::printf("step: %d rows submitted, %d failed, in %d requests (%.1f MB sent), indexnow.txt written: %lld ms "
              "(%lld ms of it in the POSTs; the rest the log's look-ups, holds and lines)\n",
              result.submitted, result.failed, ports.requests, Mb(ports.bytes), sendMs, ports.postMs);
  if (result.failed > 0 && !result.reports.empty()) {
    for (const IndexNowRowReport& report : result.reports) {
      if (report.outcome == IndexNowOutcome::kFailed) {
        std::printf("first failure: %s\n", report.text.c_str());
        break;
      }
    }
  }
  PrintPeakMemory("step");
  log.Close();
  ::DeleteFileW((folder + L"\\indexnow.txt").c_str());
  ::RemoveDirectoryW(folder.c_str());
  return result.submitted == rows ? 0 : 1;
}
