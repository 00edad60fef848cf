// How long the programs take to end, against the local peers:
//   the window program, started and closed WINDOW_RUNS times (every other time after a
//   5-row batch, so that its workers and connections have something to wind down): the
//   time from WM_CLOSE until its process is gone;
//   quenlo-cli, run CONSOLE_RUNS times over 5 rows: the time from its last output line
//   (the summary) until its process is gone, and until its output pipe is closed (what
//   a caller reading the output, such as a test runner, waits for).
// Prints min, median, p90, p99 and max of each, names every process not gone within 5 s,
// and exits non-zero when there was one.
// Under Wine on a display with no window manager (the test surroundings' Xvfb), hiding
// a top-level window waits 2 s for the manager to confirm it (winex11's wait for the
// withdrawn state), so every close of the window program takes 2 s more than it would
// on a desktop.
//   bench_exits [WINDOW_RUNS [CONSOLE_RUNS]]   (200 200 when not given)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PeersClient.h"
#include "ProgramDriver.h"
#include "harness/ChildProcess.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"

namespace {

constexpr double kSlowMs = 5000;
constexpr DWORD kGiveUpMs = 120000;
constexpr int kBatchRows = 5;

double NowMs() {
  LARGE_INTEGER frequency, now;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::string EndpointNarrow() {
  const std::wstring w = e2e::kEndpointW;
  return std::string(w.begin(), w.end());  // ASCII
}

std::vector<std::string> Rows(const std::string& prefix) {
  std::vector<std::string> rows;
  for (int i = 0; i < kBatchRows; ++i) {
    rows.push_back(std::string(e2e::kSiteRoot) + "/" + prefix + "/" + std::to_string(i) + ".html");
  }
  return rows;
}

// One series of exit times; a time of -1 is a process that never ended.
class Series {
 public:
  explicit Series(std::string name) : name_(std::move(name)) {}

  void Add(int run, double ms) {
    times_.push_back(ms);
    if (ms < 0 || ms > kSlowMs) {
      ++slow_;
      if (ms < 0) {
        std::printf("exits: %s, run %d: NOT GONE %.0f s after it should have ended\n", name_.c_str(), run,
                    kGiveUpMs / 1000.0);
      } else {
        std::printf("exits: %s, run %d: SLOW, gone %.0f ms after it should have ended\n", name_.c_str(), run, ms);
      }
      std::fflush(stdout);
    }
  }

  void Print() const {
    if (times_.empty()) return;
    std::vector<double> sorted = times_;
    for (double& t : sorted) {
      if (t < 0) t = 1e12;  // never: past every real time
    }
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) {
      const std::size_t i = std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())));
      return sorted[i];
    };
    const auto shown = [](double t) { return t >= 1e12 ? std::string("never") : std::to_string(std::lround(t)); };
    std::printf("exits: %s, %zu runs, ms: min %s, median %s, p90 %s, p99 %s, max %s; over 5 s: %d\n", name_.c_str(),
                sorted.size(), shown(sorted.front()).c_str(), shown(at(0.5)).c_str(), shown(at(0.9)).c_str(),
                shown(at(0.99)).c_str(), shown(sorted.back()).c_str(), slow_);
  }

  [[nodiscard]] int slow() const { return slow_; }

 private:
  std::string name_;
  std::vector<double> times_;
  int slow_ = 0;
};

// The window program in a fresh folder: started, its window found, after a batch when
// asked, then closed; the time from WM_CLOSE until the process is gone. -1: never;
// -2: it did not start or the batch did not run.
double WindowExit(e2e::PeersClient& peers, int run, bool batch) {
  testsupport::TempDir dir(L"exits");
  testsupport::WriteBytes(dir.File(L"mip_push.ini"), "[mip_push]\r\napiurl=" + EndpointNarrow() + "\r\nthreads=4\r\n");
  e2e::ProgramDriver program(dir.path(), true, testsupport::Processors::kAll);
  if (!program.ready()) return -2;
  if (batch) {
    const std::string name = "exits" + std::to_string(run);
    if (!peers.PutSitemap(name, e2e::SitemapOf(Rows(name)))) return -2;
    if (program.FetchSitemap(std::wstring(e2e::kSiteRootW) + L"/sitemap/" + std::wstring(name.begin(), name.end())) !=
        kBatchRows) {
      return -2;
    }
    program.PressStart();
    if (!program.WaitForBatchEnd(60000)) return -2;
    // The summary box is answered; the close is timed once it is gone, so that the
    // figure is the close's alone.
    const auto noBox = [&] {
      for (HWND hwnd : testsupport::TopLevelWindowsOf(program.processId())) {
        if (testsupport::ClassNameOf(hwnd) == L"#32770") return false;
      }
      return true;
    };
    if (!program.WaitUntil(noBox, 30000)) return -2;
  }
  const double closed = NowMs();
  program.PostClose();
  if (!program.WaitForExit(kGiveUpMs)) return -1;
  return NowMs() - closed;
}

struct ConsoleExit {
  double gone = -2;    // last line to the process's end; -1: never
  double closed = -2;  // last line to the pipe's end
};

// quenlo-cli over a file of 5 rows in a fresh folder, its output on a pipe read here.
ConsoleExit ConsoleRunExit(int run) {
  ConsoleExit result;
  testsupport::TempDir dir(L"exits-cli");
  std::string list;
  for (const std::string& row : Rows("cli" + std::to_string(run))) list += row + "\r\n";
  testsupport::WriteBytes(dir.File(L"urls.txt"), list);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  const UniqueHandleW32 ownRead(readEnd);
  UniqueHandleW32 ownWrite(writeEnd);
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  testsupport::ProgramStart start;
  start.exe = testsupport::BuildPath(L"quenlo-cli.exe");
  for (const std::wstring& arg : {std::wstring(L"--dir"), dir.path(), std::wstring(L"--file"), dir.File(L"urls.txt"),
                                  std::wstring(L"--endpoint"), std::wstring(e2e::kEndpointW), std::wstring(L"--quiet")}) {
    start.arguments += (start.arguments.empty() ? L"" : L" ") + testsupport::Quoted(arg);
  }
  start.output = writeEnd;
  testsupport::StartedProgram program = testsupport::StartProgram(start);
  ownWrite.reset();  // the program holds the only write end now
  if (!program) return result;

  // The reader notes when the output last grew and when it ended.
  std::atomic<double> lastOutput{0}, outputEnded{0};
  std::thread reader([&] {
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) lastOutput = NowMs();
    outputEnded = NowMs();
  });
  const bool ended = ::WaitForSingleObject(program.process.get(), kGiveUpMs) == WAIT_OBJECT_0;
  const double gone = NowMs();
  if (!ended) testsupport::EndAndWait(program.process.get());
  reader.join();
  if (lastOutput == 0) return result;  // it wrote nothing: no last line to measure from
  // The reader may take the last line after this thread has seen the process end: the
  // process was then gone as soon as its line was out, 0 ms.
  result.gone = ended ? std::max(0.0, gone - lastOutput) : -1;
  result.closed = std::max(0.0, outputEnded - lastOutput);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int windowRuns = argc > 1 ? std::atoi(argv[1]) : 200;
  const int consoleRuns = argc > 2 ? std::atoi(argv[2]) : 200;
  e2e::PeersClient peers;
  if (!peers.Reset("{\"validator\":{\"mode\":\"instant\"}}")) {
    std::printf("exits: the peers do not answer\n");
    return 1;
  }
  Series idle("window program closed idle, WM_CLOSE to gone");
  Series afterBatch("window program closed after a batch, WM_CLOSE to gone");
  Series cliGone("quenlo-cli, last line to gone");
  Series cliClosed("quenlo-cli, last line to output closed");
  int failures = 0;
  const double started = NowMs();
  for (int run = 1; run <= windowRuns; ++run) {
    const bool batch = run % 2 == 0;
    const double ms = WindowExit(peers, run, batch);
    if (ms == -2) {
      std::printf("exits: window run %d: the program did not start or its batch did not run\n", run);
      ++failures;
      continue;
    }
    (batch ? afterBatch : idle).Add(run, ms);
  }
  for (int run = 1; run <= consoleRuns; ++run) {
    const ConsoleExit exit = ConsoleRunExit(run);
    if (exit.gone == -2) {
      std::printf("exits: quenlo-cli run %d: it did not start or wrote nothing\n", run);
      ++failures;
      continue;
    }
    cliGone.Add(run, exit.gone);
    cliClosed.Add(run, exit.closed);
  }
  std::printf("exits: %d window and %d console runs in %.0f s\n", windowRuns, consoleRuns,
              (NowMs() - started) / 1000.0);
  idle.Print();
  afterBatch.Print();
  cliGone.Print();
  cliClosed.Print();
  const int slow = idle.slow() + afterBatch.slow() + cliGone.slow() + cliClosed.slow();
  std::printf("exits: %s\n", slow == 0 && failures == 0 ? "every process gone within 5 s" : "FAILED");
  return slow == 0 && failures == 0 ? 0 : 1;
}
