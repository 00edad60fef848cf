// Soaks of the real program against the local peers, printing what they saw:
//   kills  N: N times, a 200-row batch with threads = 4 is cut by TerminateProcess at a
//             random moment; the program is started again on the same folder and goes
//             on. After each kill success.txt holds only whole lines of the list, no line
//             twice, and lacks at most the rows that were in flight (at most `threads`)
//             among those the endpoint accepted.
//   closes N: the same with the window closed mid-batch: nothing the endpoint accepted
//             is missing from success.txt.
//   long   N: one batch of N rows with threads = 8, the program's private memory and
//             handle count sampled every second; neither grows more than 10 % after the
//             first tenth of the rows (10,000 of 100,000).
// With no arguments it runs the short form the test command uses (a few kills and
// closes and a 1,000-row batch); by hand: kills 100, closes 20, long 100000.
// The moments of the kills and closes are random: the short form uses a fixed seed, the
// others a new one each run; every run prints its seed and QUENLO_SEED replays it.
// Exits non-zero when a soak's condition does not hold.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PeersClient.h"
#include "ProgramDriver.h"
#include "harness/Seed.h"
#include "harness/TestSupport.h"

namespace {

using e2e::ProgramDriver;

constexpr int kBatchRows = 200;

std::string EndpointGbk() {
  const std::wstring w = e2e::kEndpointW;
  return std::string(w.begin(), w.end());  // ASCII
}

void WriteSettings(const std::wstring& folder, int threads) {
  testsupport::WriteBytes(folder + L"\\mip_push.ini",
                          "[mip_push]\r\napiurl=" + EndpointGbk() + "\r\nthreads=" + std::to_string(threads) + "\r\n");
}

std::vector<std::string> Rows(const std::string& prefix, int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) {
    rows.push_back(std::string(e2e::kSiteRoot) + "/" + prefix + "/" + std::to_string(i) + ".html");
  }
  return rows;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// What success.txt holds after a run, judged against the list and the endpoint's record.
struct LogCheck {
  bool wholeLines = true;  // ends in CR LF, every line a URL of the list
  int repeated = 0;        // lines standing more than once
  int missing = 0;         // accepted by the endpoint, not in the log
  std::size_t lines = 0;
};

// acceptedBefore: how many acceptances the endpoint had recorded when this run started;
// only this run's can be missing through this run's end.
LogCheck CheckLog(const std::wstring& folder, const std::set<std::string>& list, e2e::PeersClient& peers,
                  std::size_t acceptedBefore) {
  LogCheck check;
  const std::string log = testsupport::ReadBytes(folder + L"\\success.txt");
  if (!log.empty() && log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") != 0) check.wholeLines = false;
  std::set<std::string> seen;
  for (const std::string& line : SplitLines(log)) {
    if (!list.count(line)) check.wholeLines = false;
    if (!seen.insert(line).second) ++check.repeated;
  }
  check.lines = seen.size();
  const std::vector<std::string> accepted = SplitLines(peers.Accepted());
  for (std::size_t i = acceptedBefore; i < accepted.size(); ++i) {
    const std::string& line = accepted[i];
    if (!seen.count(line)) {
      ++check.missing;
      seen.insert(line);  // counted once, however often it was accepted
    }
  }
  return check;
}

// Runs batches of the same 200-row list in one folder, each ended by `end` at a random
// moment, until `times` batches were cut; a list fully logged starts a new one.
bool CutBatches(const char* what, int times, int threads, bool kill, std::mt19937& random) {
  e2e::PeersClient peers;
  int cut = 0, round = 0, worstMissing = 0, restarts = 0, failures = 0;
  DWORD started = ::GetTickCount();
  while (cut < times) {
    ++round;
    // Each page takes the validator a moment, so that a batch lasts a few seconds.
    peers.Reset("{\"validator\":{\"mode\":\"instant\",\"delayMs\":15}}");
    const std::vector<std::string> rows = Rows(std::string(what) + std::to_string(round), kBatchRows);
    const std::set<std::string> list(rows.begin(), rows.end());
    peers.PutSitemap("soak", e2e::SitemapOf(rows));
    testsupport::TempDir dir(L"soak");
    for (;;) {
      WriteSettings(dir.path(), threads);
      ProgramDriver program(dir.path());
      if (!program.ready()) {
        std::printf("%s: the program's window did not open\n", what);
        return false;
      }
      ++restarts;
      if (program.FetchSitemap(std::wstring(e2e::kSiteRootW) + L"/sitemap/soak") != kBatchRows) {
        std::printf("%s: the list was not filled\n", what);
        return false;
      }
      const int pushesBefore = peers.Counts().push;
      const std::size_t acceptedBefore = SplitLines(peers.Accepted()).size();
      program.PressStart();
      // A random moment once the batch is under way (the first pushes out).
      program.WaitUntil([&] { return peers.Counts().push > pushesBefore; }, 20000);
      ::Sleep(std::uniform_int_distribution<DWORD>(0, 1500)(random));
      const bool allDone = program.Cell(kBatchRows - 1, 2) != L"";
      if (kill) {
        program.Kill();
      } else {
        program.PostClose();
        if (!program.WaitForExit(120000)) {
          std::printf("%s: the program did not end after its window closed\n", what);
          ++failures;
          program.Kill();
        }
      }
      ++cut;
      const LogCheck check = CheckLog(dir.path(), list, peers, acceptedBefore);
      worstMissing = std::max(worstMissing, check.missing);
      const bool ok = check.wholeLines && check.repeated == 0 && check.missing <= (kill ? threads : 0);
      if (!ok) {
        ++failures;
        std::printf("%s %d: whole lines %s, repeated lines %d, accepted but missing %d\n", what, cut,
                    check.wholeLines ? "yes" : "no", check.repeated, check.missing);
      }
      if (cut >= times || allDone || check.lines >= list.size()) break;
    }
  }
  const double seconds = (::GetTickCount() - started) / 1000.0;
  std::printf(
      "%s: %d batches cut (%d program starts, %.0f s), threads = %d; worst loss: %d accepted row(s) missing "
      "from success.txt (allowed: %d); failures: %d\n",
      what, cut, restarts, seconds, threads, worstMissing, kill ? threads : 0, failures);
  return failures == 0;
}

bool LongBatch(int rows, int threads) {
  e2e::PeersClient peers;
  peers.Reset("{\"validator\":{\"mode\":\"instant\"}}");
  peers.PutSitemap("long", e2e::SitemapOf(Rows("long", rows)));
  testsupport::TempDir dir(L"soaklong");
  WriteSettings(dir.path(), threads);
  ProgramDriver program(dir.path());
  if (!program.ready() || program.FetchSitemap(std::wstring(e2e::kSiteRootW) + L"/sitemap/long") != rows) {
    std::printf("long: the program did not start or the list was not filled\n");
    return false;
  }
  struct Sample {
    int done;
    std::size_t memory;
    DWORD handles;
  };
  std::vector<Sample> samples;
  samples.push_back({0, program.PrivateBytes(), program.HandleCount()});
  const DWORD started = ::GetTickCount();
  program.PressStart();
  int done = 0;
  // Time enough for a row at a time with the delayed-ACK stall of Wine's loopback.
  while (done < rows && ::GetTickCount() - started < static_cast<DWORD>(rows) * 150 + 60000) {
    ::Sleep(1000);
    done = peers.Counts().accepted;
    samples.push_back({done, program.PrivateBytes(), program.HandleCount()});
  }
  const double seconds = (::GetTickCount() - started) / 1000.0;
  // The level after the first tenth of the rows, and the most after it.
  const int mark = rows / 10;
  std::size_t memoryAtMark = 0, memoryPeak = 0;
  DWORD handlesAtMark = 0, handlesPeak = 0;
  for (const Sample& s : samples) {
    if (s.done < mark) continue;
    if (memoryAtMark == 0) {
      memoryAtMark = s.memory;
      handlesAtMark = s.handles;
    }
    memoryPeak = std::max(memoryPeak, s.memory);
    handlesPeak = std::max(handlesPeak, s.handles);
  }
  const Sample& last = samples.back();
  // Every finished row keeps its two result texts in the list and, accepted, its URL in
  // this run's set of accepted URLs: growth in step with the rows is that, not a leak.
  int doneAtMark = 0;
  for (const Sample& s : samples) {
    if (s.done >= mark) {
      doneAtMark = s.done;
      break;
    }
  }
  std::printf("long: %d rows, threads = %d, %d accepted in %.0f s (%.0f rows/s), %zu samples\n", rows, threads, done,
              seconds, done / seconds, samples.size());
  std::printf(
      "long: private memory before %.1f MB, at %d rows %.1f MB, peak after %.1f MB (%+.1f %%), at the end %.1f MB\n",
      samples.front().memory / 1048576.0, mark, memoryAtMark / 1048576.0, memoryPeak / 1048576.0,
      memoryAtMark ? 100.0 * (double(memoryPeak) - double(memoryAtMark)) / double(memoryAtMark) : 0.0,
      last.memory / 1048576.0);
  if (last.done > doneAtMark) {
    std::printf("long: memory at the end minus at %d rows: %.0f bytes per row finished since\n", mark,
                (double(last.memory) - double(memoryAtMark)) / double(last.done - doneAtMark));
  }
  std::printf("long: handles before %lu, at %d rows %lu, peak after %lu (%+.1f %%), at the end %lu%s\n",
              samples.front().handles, mark, handlesAtMark, handlesPeak,
              handlesAtMark ? 100.0 * (double(handlesPeak) - double(handlesAtMark)) / double(handlesAtMark) : 0.0,
              last.handles, handlesAtMark == 0 ? " (the system gives no handle count)" : "");
  program.Close(120000);
  const bool memoryOk = memoryAtMark > 0 && double(memoryPeak) <= 1.10 * double(memoryAtMark);
  const bool handlesOk = handlesAtMark == 0 || double(handlesPeak) <= 1.10 * double(handlesAtMark);
  return done >= rows && memoryOk && handlesOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "short";
  const bool fixed = what != "kills" && what != "closes" && what != "long";
  std::mt19937 random(testsupport::RandomSeed("soak", fixed ? 20261220u : static_cast<unsigned>(::GetTickCount())));
  const int n = argc > 2 ? std::atoi(argv[2]) : 0;
  bool ok = true;
  if (what == "kills") {
    ok = CutBatches("kills", n, 4, true, random);
  } else if (what == "closes") {
    ok = CutBatches("closes", n, 4, false, random);
  } else if (what == "long") {
    ok = LongBatch(n, 8);
  } else {
    ok = CutBatches("kills", 5, 4, true, random) && ok;
    ok = CutBatches("closes", 3, 4, false, random) && ok;
    ok = LongBatch(1000, 8) && ok;
  }
  std::printf("soak: %s\n", ok ? "held" : "FAILED");
  return ok ? 0 : 1;
}
