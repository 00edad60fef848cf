// The promise soak: a page is pushed once, and a row that says it was accepted was.
// Seeded random steps on one folder, each a run of the window's batch, of quenlo-cli, or
// of both at once, over lists drawn from one pool of pages (duplicates, pages whose
// sitemap location holds a line break or a tab, pages found invalid, pages logged
// before), each under a random fault: the log held by another program at the start
// (let go before the press, or held through it), the log only readable, the log
// deleted, the window killed mid-batch, closed while answers are awaited, answers
// trickling in, answers cut short, the token refused, the day's quota ending. After
// every step three invariants are checked against the push endpoint's record (the test
// peers, in a lane of their own):
//   1. no URL is accepted twice unless the earlier answer never arrived whole, the
//      program was killed with it in flight, or the program said it could not log it
//      ("提交成功，但未写入success.txt"); so an answered push is never missing from
//      success.txt, however the step ended;
//   2. no row reads "提交成功" (nor its unlogged form, nor a console line "pushed")
//      unless the endpoint accepted that URL, and one reading "提交成功" is logged;
//   3. success.txt holds whole lines, each once, each a page the endpoint accepted or
//      one logged before.
// A log deleted by the user starts the promise anew. With "short" (the test command)
// it runs 200 steps from a fixed seed; by hand "steps N" with a new seed each run.
// Every run prints its seed (QUENLO_SEED replays it), the steps and the faults tried,
// and exits non-zero when an invariant broke.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ConsoleRun.h"
#include "PeersClient.h"
#include "ProgramDriver.h"
#include "base/WinHandles_win.h"
#include "harness/Seed.h"
#include "harness/TestSupport.h"

namespace {

using e2e::ProgramDriver;

constexpr char kLane[] = "promise-soak";
constexpr int kThreads = 4;
constexpr int kPoolSize = 48;
constexpr int kLoggedBefore = 6;  // the pool's last pages stand in the log at the start
constexpr DWORD kBatchWaitMs = 180000;

const std::wstring kPushed = L"提交成功";
const std::wstring kPushedUnlogged = L"提交成功，但未写入success.txt";

enum class Fault {
  kNone,
  kHeldAtStart,       // held exclusively when the program starts, let go before the press
  kHeldThroughPress,  // held exclusively at the start and through the press
  kReadOnlyLog,       // held by a program that lets others only read it
  kMissingLog,        // deleted by the user before the step
  kKill,              // the window killed mid-batch
  kCloseMidAnswer,    // the window closed while answers are awaited
  kTrickle,           // every accepted push's answer comes a byte at a time
  kCut,               // every accepted push's answer is cut short
  kTokenRefused,      // the endpoint refuses the token
  kQuotaEnd,          // the day's quota ends within the step
  kCount,
};

constexpr std::array<const char*, static_cast<int>(Fault::kCount)> kFaultNames = {
    "none", "held at start", "held through the press", "read-only log", "missing log", "kill",
    "close mid-answer", "trickling answers", "cut answers", "token refused", "quota end"};

enum class Runner { kWindow, kConsole, kBoth };
constexpr std::array<const char*, 3> kRunnerNames = {"window", "console", "both"};

struct PoolPage {
  std::string loc;  // as the sitemap writes it
  std::string row;  // the URL the program makes of it (ASCII: the same in GBK and UTF-8)
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }  // ASCII URLs

UniqueFile HoldLog(const std::wstring& path, DWORD share) {
  return UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A push as the endpoint recorded it: "run<TAB>url", the run being the program's start
// (every start pushes to an endpoint address of its own).
std::string RunOf(const std::string& entry) { return entry.substr(0, entry.find('\t')); }
std::string UrlOf(const std::string& entry) { return entry.substr(entry.find('\t') + 1); }

// What the programs of one step said of its rows.
struct StepShown {
  std::vector<std::string> accepted;  // rows reading "提交成功" or its unlogged form, console "pushed"
  std::vector<std::string> logged;    // of them, those reading plain "提交成功"
  std::vector<std::string> unlogged;  // of them, those saying the log could not take them
};

class PromiseSoak {
 public:
  PromiseSoak(std::mt19937& random, const std::wstring& folder) : random_(random), folder_(folder) {}

  bool Prepare() {
    if (!peers_.Reset("{\"validator\":{\"mode\":\"byname\"}}")) {
      std::printf("promise: the test peers do not answer\n");
      return false;
    }
    for (int i = 0; i < kPoolSize; ++i) {
      std::string path = "/p/" + std::string(i % 8 == 3 ? "invalid-" : "") + std::to_string(i);
      PoolPage page;
      if (i % 7 == 5) {
        page.loc = peers_.Site(path) + "&#13;&#10;more.html";
        page.row = peers_.Site(path) + "%0D%0Amore.html";
      } else if (i % 9 == 4) {
        page.loc = peers_.Site(path) + "\tx.html";
        page.row = peers_.Site(path) + "%09x.html";
      } else {
        page.loc = peers_.Site(path) + ".html";
        page.row = page.loc;
      }
      pool_.push_back(page);
      poolRows_.insert(page.row);
    }
    std::string log;
    for (int i = kPoolSize - kLoggedBefore; i < kPoolSize; ++i) {
      log += pool_[static_cast<std::size_t>(i)].row + "\r\n";
      loggedBefore_.insert(pool_[static_cast<std::size_t>(i)].row);
    }
    const std::string endpoint = Narrow(e2e::kEndpointW);
    return testsupport::WriteBytes(LogPath(), log) &&
           testsupport::WriteBytes(folder_ + L"\\mip_push.ini", "[mip_push]\r\napiurl=" + endpoint +
                                                                    "\r\nthreads=" + std::to_string(kThreads) + "\r\n");
  }

  // One step: a runner, a fault and a list drawn at random, run, then checked.
  bool Step(int n) {
    step_ = n;
    Runner runner = static_cast<Runner>(Pick(0, 9) < 5 ? 0 : Pick(0, 9) < 7 ? 1 : 2);
    Fault fault = Pick(0, 9) < 3 ? Fault::kNone : static_cast<Fault>(Pick(1, static_cast<int>(Fault::kCount) - 1));
    // Only a window can be killed, closed or refused at its press.
    if (runner != Runner::kWindow &&
        (fault == Fault::kKill || fault == Fault::kCloseMidAnswer || fault == Fault::kHeldThroughPress)) {
      runner = Runner::kWindow;
    }
    if (runner == Runner::kBoth && fault == Fault::kHeldAtStart) runner = Runner::kWindow;
    ++faultsTried_[static_cast<std::size_t>(fault)];
    ++runnersTried_[static_cast<std::size_t>(runner)];
    fault_ = fault;
    runner_ = runner;

    const std::string name = "step-" + std::to_string(n);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset>\n";
    const int rows = Pick(3, 12);
    for (int i = 0; i < rows; ++i) doc += "<url><loc>" + pool_[static_cast<std::size_t>(Pick(0, kPoolSize - 1))].loc + "</loc></url>\n";
    doc += "</urlset>\n";
    if (!peers_.PutSitemap(name, doc) || !Configure(fault)) return Broke("the peers did not take the step's settings");
    sitemap_ = peers_.SitemapAddress(name);
    listRows_ = rows;

    if (fault == Fault::kMissingLog) {
      CloseWindow();
      ::DeleteFileW(LogPath().c_str());
      // Whatever was pushed before is forgotten with the log: the promise starts anew.
      unexcused_.clear();
      loggedBefore_.clear();
    }
    UniqueFile held;
    if (fault == Fault::kHeldAtStart || fault == Fault::kHeldThroughPress || fault == Fault::kReadOnlyLog) {
      // Another program's hold must come before this one's open, as it would.
      CloseWindow();
      held = HoldLog(LogPath(), fault == Fault::kReadOnlyLog ? FILE_SHARE_READ : 0);
      if (!held) return Broke("could not hold the log");
    }

    StepShown shown;
    bool ran = false;
    switch (runner) {
      case Runner::kWindow: ran = WindowStep(held, shown); break;
      case Runner::kConsole: ran = ConsoleStep(held, shown); break;
      case Runner::kBoth: ran = BothStep(shown); break;
    }
    held.reset();
    if (fault == Fault::kReadOnlyLog) CloseWindow();  // its log stays read-only until reopened
    if (!ran) return false;
    return Check(shown);
  }

  void Finish() { CloseWindow(); }

  void Print(int steps, double seconds) const {
    std::printf("promise: %d steps in %.0f s (%d program starts, %d checks of the three invariants)\n", steps, seconds,
                starts_, checks_);
    std::printf("promise: runs:");
    for (std::size_t i = 0; i < kRunnerNames.size(); ++i) std::printf(" %s %d;", kRunnerNames[i], runnersTried_[i]);
    std::printf("\npromise: faults tried:");
    for (std::size_t i = 0; i < kFaultNames.size(); ++i) std::printf(" %s %d;", kFaultNames[i], faultsTried_[i]);
    std::printf("\npromise: pushes accepted %zu (%zu of them again, after a deleted log, an answer that never "
                "arrived, a kill or an unlogged push), rows shown accepted %d\n",
                acceptedSeen_, excusedRepeats_, rowsShownAccepted_);
    std::printf("promise: invariants broken: %d\n", broken_);
  }

  [[nodiscard]] int broken() const { return broken_; }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  [[nodiscard]] std::wstring LogPath() const { return folder_ + L"\\success.txt"; }

  bool Broke(const std::string& what) {
    ++broken_;
    std::printf("promise step %d (%s, %s): %s\n", step_, kRunnerNames[static_cast<std::size_t>(runner_)],
                kFaultNames[static_cast<std::size_t>(fault_)], what.c_str());
    return false;
  }

  // The lane's settings for the step: every key set, so nothing of the last step stays.
  bool Configure(Fault fault) {
    const char* answer = fault == Fault::kTrickle ? "trickle" : fault == Fault::kCut ? "cut" : "whole";
    const int pushDelay = fault == Fault::kCloseMidAnswer ? Pick(300, 1500) : Pick(0, 2) * 10;
    const int quota = fault == Fault::kQuotaEnd ? Pick(0, 3) : 1000000;
    const char* token = fault == Fault::kTokenRefused ? "another-sites-token" : "quenlo-token";
    const std::string json = "{\"validator\":{\"mode\":\"byname\",\"delayMs\":" + std::to_string(Pick(0, 30)) +
                             "},\"push\":{\"delayMs\":" + std::to_string(pushDelay) + ",\"answer\":\"" + answer +
                             "\",\"trickleMs\":" + std::to_string(Pick(20, 60)) + ",\"quota\":" +
                             std::to_string(quota) + ",\"token\":\"" + token + "\"}}";
    return peers_.Configure(json);
  }

  bool EnsureWindow() {
    if (window_) return true;
    window_ = std::make_unique<ProgramDriver>(folder_);
    ++starts_;
    if (!window_->ready()) {
      window_.reset();
      return Broke("the window did not open");
    }
    windowRun_ = NewRun();
    window_->SetEndpoint(EndpointOf(windowRun_));
    return true;
  }

  // Each start of a program pushes to an endpoint address of its own, so that every push
  // the endpoint records names the run it came from, even one served after a kill.
  std::string NewRun() { return std::to_string(++lastRun_); }
  static std::wstring EndpointOf(const std::string& run) {
    return std::wstring(e2e::kEndpointW) + L"&run=" + std::wstring(run.begin(), run.end());
  }

  void CloseWindow() {
    if (!window_) return;
    if (!window_->Close(kBatchWaitMs)) {
      (void)Broke("the window did not end after its close");
      window_->Kill();
    }
    window_.reset();
  }

  bool LoadList() {
    if (window_->FetchSitemap(std::wstring(sitemap_.begin(), sitemap_.end())) != listRows_) {
      return Broke("the list was not filled");
    }
    return true;
  }

  // A refused press: one box saying the log could not be opened, nothing sent.
  bool ExpectRefusedPress() {
    const std::size_t boxes = window_->MessagesSeen().size();
    const int validated = peers_.Counts().validator;
    window_->PressStart();
    if (!window_->WaitUntil([&] { return window_->MessagesSeen().size() > boxes; }, 30000)) {
      return Broke("the press over a held log showed no box");
    }
    const std::wstring text = window_->MessagesSeen().back().text;
    if (text.rfind(L"success.txt 无法打开，为避免重复推送，本次不提交。", 0) != 0) {
      return Broke("the press over a held log did not refuse: " + Narrow(text));
    }
    if (peers_.Counts().validator != validated) return Broke("a press over a held log sent a request");
    return true;
  }

  // The rows the window shows once its batch has ended.
  void ReadRows(StepShown& shown) {
    for (int row = 0; row < listRows_; ++row) {
      const std::wstring returned = window_->Cell(row, 2);
      if (returned != kPushed && returned != kPushedUnlogged) continue;
      const std::string url = Narrow(window_->Cell(row, 0));
      shown.accepted.push_back(url);
      (returned == kPushed ? shown.logged : shown.unlogged).push_back(url);
      if (returned == kPushedUnlogged) unloggedBy_[windowRun_].insert(url);
    }
  }

  bool WindowStep(UniqueFile& held, StepShown& shown) {
    if (!EnsureWindow() || !LoadList()) return false;
    if (fault_ == Fault::kHeldAtStart || fault_ == Fault::kHeldThroughPress) {
      if (!ExpectRefusedPress()) return false;
      if (fault_ == Fault::kHeldThroughPress) return true;
      held.reset();  // the other program lets go: the next press opens the log
    }
    pushesBefore_ = peers_.Counts().push;
    const int pushes = pushesBefore_;
    window_->PressStart();
    if (fault_ == Fault::kKill || fault_ == Fault::kCloseMidAnswer) {
      // A random moment once the first push is out (or the batch is over already).
      window_->WaitUntil([&] { return peers_.Counts().push > pushes || window_->StartCaption() == L"启动"; }, 30000);
      if (fault_ == Fault::kKill) {
        ::Sleep(static_cast<DWORD>(Pick(0, 300)));
        window_->Kill();
        killed_.insert(windowRun_);
      } else {
        window_->PostClose();
        if (!window_->WaitForExit(kBatchWaitMs)) {
          window_->Kill();
          window_.reset();
          return Broke("the window did not end after its close mid-answer");
        }
      }
      window_.reset();
      return true;
    }
    if (!window_->WaitForBatchEnd(kBatchWaitMs)) return Broke("the window's batch did not end");
    // A list of pages logged before or invalid sends no push, and meets no refusal.
    if (fault_ == Fault::kTokenRefused && peers_.Counts().push > pushesBefore_ &&
        window_->Summaries().back().rfind(L"接口拒绝了本站点或 token，已停止：", 0) != 0) {
      return Broke("a refused token did not end the batch with its box");
    }
    ReadRows(shown);
    // Now and then the window goes, so that starts are tried as often as presses.
    if (Pick(0, 9) == 0) CloseWindow();
    return true;
  }

  std::vector<std::wstring> ConsoleArgs(const std::string& run) const {
    return {L"--dir", folder_, L"--sitemap", std::wstring(sitemap_.begin(), sitemap_.end()), L"--endpoint",
            EndpointOf(run), L"--threads", std::to_wstring(kThreads), L"--quiet"};
  }

  void ReadLines(const std::string& run, const std::string& out, StepShown& shown) {
    for (const std::string& line : Lines(out)) {
      if (line.rfind("pushed\t", 0) != 0) continue;
      const std::size_t tab = line.find('\t', 7);
      const std::string url = line.substr(7, tab - 7);
      shown.accepted.push_back(url);
      // The detail is UTF-8 "提交成功" or its unlogged form.
      const bool unlogged = line.find("success.txt") != std::string::npos;
      (unlogged ? shown.unlogged : shown.logged).push_back(url);
      if (unlogged) unloggedBy_[run].insert(url);
    }
  }

  bool ConsoleStep(UniqueFile& held, StepShown& shown) {
    const int validated = peers_.Counts().validator;
    const int pushes = peers_.Counts().push;
    const std::string runId = NewRun();
    const e2e::ConsoleResult run = e2e::RunConsole(ConsoleArgs(runId), kBatchWaitMs);
    if (fault_ == Fault::kHeldAtStart) {
      if (run.exitCode != 3 || peers_.Counts().validator != validated) {
        return Broke("the console program pushed over a held log (exit " + std::to_string(run.exitCode) + ")");
      }
      held.reset();
      return true;
    }
    if (run.exitCode == STILL_ACTIVE) return Broke("the console program did not end");
    if (fault_ == Fault::kTokenRefused && peers_.Counts().push > pushes && run.exitCode != 3) {
      return Broke("a refused token did not end the console program with 3 (exit " + std::to_string(run.exitCode) + ")");
    }
    ReadLines(runId, run.out, shown);
    return true;
  }

  bool BothStep(StepShown& shown) {
    if (!EnsureWindow() || !LoadList()) return false;
    window_->PressStart();
    const std::string runId = NewRun();
    e2e::ConsoleRun console(ConsoleArgs(runId));
    if (!console.Wait(kBatchWaitMs)) return Broke("the console program did not end beside the window");
    if (!window_->WaitForBatchEnd(kBatchWaitMs)) return Broke("the window's batch did not end beside the console");
    ReadLines(runId, console.Out(), shown);
    ReadRows(shown);
    return true;
  }

  // The three invariants, over what the endpoint recorded and what the step showed.
  bool Check(const StepShown& shown) {
    ++checks_;
    const std::vector<std::string> accepted = Lines(peers_.AcceptedByRun());
    const std::vector<std::string> answered = Lines(peers_.AnsweredByRun());
    const std::string log = testsupport::ReadBytes(LogPath());
    const std::vector<std::string> logLines = Lines(log);
    const std::set<std::string> inLog(logLines.begin(), logLines.end());
    const int before = broken_;

    // 1. Accepted twice only when the earlier answer could not be remembered. A push is
    // judged by the run it came from, which may be a killed one served late.
    for (std::size_t i = answeredSeen_; i < answered.size(); ++i) answeredWhole_.insert(answered[i]);
    for (std::size_t i = acceptedSeen_; i < accepted.size(); ++i) {
      const std::string run = RunOf(accepted[i]);
      const std::string url = UrlOf(accepted[i]);
      if (unexcused_[url] > 0) (void)Broke("accepted twice: " + url + " (run " + run + ")");
      if (everAccepted_.count(url)) ++excusedRepeats_;
      everAccepted_.insert(url);
      const auto whole = answeredWhole_.find(accepted[i]);
      if (whole == answeredWhole_.end()) continue;  // its answer never arrived whole
      answeredWhole_.erase(whole);
      if (inLog.count(url)) {
        ++unexcused_[url];
        continue;
      }
      if (killed_.count(run)) continue;  // in flight at the kill
      if (unloggedBy_[run].count(url)) continue;  // the program said it could not log it
      const bool shownLogged = std::find(shown.logged.begin(), shown.logged.end(), url) != shown.logged.end();
      (void)Broke("an answered push is not in success.txt: " + url + (shownLogged ? " (shown as logged)" : ""));
      ++unexcused_[url];
    }
    acceptedSeen_ = accepted.size();
    answeredSeen_ = answered.size();

    // 2. Shown accepted only when accepted; shown logged only when logged.
    rowsShownAccepted_ += static_cast<int>(shown.accepted.size());
    for (const std::string& url : shown.accepted) {
      if (!everAccepted_.count(url)) (void)Broke("shown accepted, never accepted: " + url);
    }
    for (const std::string& url : shown.logged) {
      if (!inLog.count(url)) (void)Broke("shown as logged, not in success.txt: " + url);
    }

    // 3. Whole lines, each once, each accepted or logged before.
    if (!log.empty() && log.compare(log.size() - 2, 2, "\r\n") != 0) (void)Broke("success.txt ends in a torn line");
    if (inLog.size() != logLines.size()) (void)Broke("a line stands twice in success.txt");
    for (const std::string& line : logLines) {
      if (!poolRows_.count(line)) (void)Broke("success.txt holds a line of no page: " + line);
      if (!everAccepted_.count(line) && !loggedBefore_.count(line)) {
        (void)Broke("success.txt holds a page the endpoint never accepted: " + line);
      }
    }
    return broken_ == before;
  }

  std::mt19937& random_;
  const std::wstring folder_;
  e2e::PeersClient peers_{kLane};
  std::unique_ptr<ProgramDriver> window_;
  std::vector<PoolPage> pool_;
  std::set<std::string> poolRows_;
  std::set<std::string> loggedBefore_;

  int step_ = 0;
  Fault fault_ = Fault::kNone;
  Runner runner_ = Runner::kWindow;
  std::string sitemap_;
  int listRows_ = 0;
  int pushesBefore_ = 0;

  // Acceptances by URL that were remembered (logged, or answered and so to be logged):
  // another acceptance of such a URL breaks the promise.
  std::map<std::string, int> unexcused_;
  std::set<std::string> everAccepted_;
  std::multiset<std::string> answeredWhole_;  // "run<TAB>url", not matched to an acceptance yet
  std::string windowRun_;
  int lastRun_ = 0;
  std::set<std::string> killed_;
  std::map<std::string, std::set<std::string>> unloggedBy_;
  std::size_t acceptedSeen_ = 0;
  std::size_t answeredSeen_ = 0;
  std::size_t excusedRepeats_ = 0;
  int rowsShownAccepted_ = 0;

  std::array<int, static_cast<int>(Fault::kCount)> faultsTried_{};
  std::array<int, 3> runnersTried_{};
  int starts_ = 0;
  int checks_ = 0;
  int broken_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "short";
  const bool fixed = what != "steps";
  const int steps = what == "steps" && argc > 2 ? std::atoi(argv[2]) : 200;
  std::mt19937 random(testsupport::RandomSeed("promise", fixed ? 20270102u : static_cast<unsigned>(::GetTickCount())));
  testsupport::TempDir dir(L"promise");
  PromiseSoak soak(random, dir.path());
  if (!soak.Prepare()) return 1;
  const DWORD started = ::GetTickCount();
  int ran = 0;
  for (int n = 1; n <= steps; ++n, ++ran) (void)soak.Step(n);
  soak.Finish();
  soak.Print(ran, (::GetTickCount() - started) / 1000.0);
  const bool held = soak.broken() == 0;
  std::printf("promise: %s\n", held ? "held" : "BROKEN");
  return held ? 0 : 1;
}
