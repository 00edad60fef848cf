// The console program's run: the folder and its settings, the rows from the sitemap or
// the files, the batch engine over them (with IndexNow at the batch's end when the
// settings hold its key), the row lines in list order as rows finish,
// the progress line, Ctrl+C as the window's stop, and the exit code; or the push
// ledger's days or lines (--history).
#include "app/cli/CliProgram.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Encoding.h"
#include "base/Files.h"
#include "base/PackedTexts.h"
#include "base/Settings.h"
#include "base/WinHandles_win.h"
#include "app/cli/CliArguments.h"
#include "app/cli/CliHistory.h"
#include "app/cli/CliReport.h"
#include "app/cli/ConsoleOutput_win.h"
#include "submit/BatchEngine.h"
#include "submit/LedgerClock.h"
#include "submit/LedgerReader.h"
#include "submit/ProgramServices.h"
#include "submit/PushLedger.h"
#include "submit/SuccessLog.h"
#include "submit/ThreadCount.h"
#include "intake/SitemapFetchOnline.h"
#include "intake/SitemapOutcome.h"
#include "intake/UrlFile.h"

namespace {

// How often the run looks at its rows and redraws the progress line: at most ten a second.
constexpr DWORD kTickMs = 100;
// How long a console that is closing may keep the process for its rows in flight; the
// system ends it soon after anyway.
constexpr int kCloseWaitTicks = 45;

std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_runOver{false};

// Ctrl+C and Ctrl+Break stop the batch as the window's stop button does; the rows in
// flight finish and are logged. Runs on a thread the system makes for it.
BOOL WINAPI OnConsoleControl(DWORD event) {
  g_stopRequested = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    for (int i = 0; i < kCloseWaitTicks && !g_runOver; ++i) ::Sleep(kTickMs);
  }
  return TRUE;
}

struct Streams {
  ConsoleStream out{STD_OUTPUT_HANDLE};
  ConsoleStream err{STD_ERROR_HANDLE};
};

int Refuse(Streams& io, ExitCode code, std::wstring_view message, bool withUsage) {
  io.err.Write(std::wstring(message) + L"\r\n");
  if (withUsage) io.err.Write(L"\r\n" + CliUsageText());
  return code;
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD m = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (m == 0 || m >= n) return path;
  full.resize(m);
  return full;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CliDefaults ReadDefaults(const std::wstring& folder) {
  CliDefaults defaults;
  defaults.apiurl = Utf16FromGbk(ReadSettingIn(folder, kKeyApiUrl));
  defaults.xmlurl = Utf16FromGbk(ReadSettingIn(folder, kKeyXmlUrl));
  defaults.threads = ParseThreadCount(ReadSettingIn(folder, kKeyThreads));
  defaults.indexNowKey = TrimText(ReadSettingIn(folder, kKeyIndexNowKey));
  defaults.indexNowKeyLocation = TrimText(ReadSettingIn(folder, kKeyIndexNowKeyLocation));
  defaults.indexNowUrl = TrimText(ReadSettingIn(folder, kKeyIndexNowUrl));
  return defaults;
}

// The rows of the run, or the exit code of a source that could not be read.
struct Intake {
  PackedTexts rows;
  bool partial = false;  // a sitemap of an index could not be read
  std::optional<ExitCode> failed;
};

Intake ReadSitemap(Streams& io, const std::wstring& address, bool quiet) {
  Intake intake;
  FetchedSitemap fetched = FetchSitemapOnline(GbkFromUtf16(address));
  // An index whose every child failed reports those children below and exits 4.
  const bool noRows = fetched.rows.empty() && fetched.skippedChildren.empty();
  if (fetched.patternRejected || !fetched.fetchFailure.empty() || noRows) {
    io.err.WriteText(SitemapFailureText(fetched) + "\r\n");
    intake.failed = kExitSourceUnread;
    return intake;
  }
  if (!quiet) {
    io.err.WriteText(SitemapCountText(fetched.rows.size()) + "\r\n");
    // A site's address: which sitemaps its robots.txt (or /sitemap.xml) gave.
    const Text sources = SitemapSourcesText(fetched);
    if (!sources.empty()) io.err.WriteText(sources + "\r\n");
  }
  if (!fetched.skippedChildren.empty()) {
    // Always told, quiet or not: those sitemaps' pages were not submitted.
    intake.partial = true;
    io.err.WriteText(SkippedChildrenText(fetched) + "\r\n");
    // An index was read but none of its sitemaps: a source that could not be read, not
    // rows that failed; nothing is submitted.
    if (fetched.rows.empty()) intake.failed = kExitSourceUnread;
  }
  intake.rows = std::move(fetched.rows);
  return intake;
}

Intake ReadFiles(Streams& io, const std::vector<std::wstring>& files) {
  Intake intake;
  PackedRowSink sink(intake.rows);
  for (const std::wstring& path : files) {
    bool read = false;
    try {
      read = ReadUrlFile(path, sink);
    } catch (...) {
      // Out of memory: as unreadable as a file that is not there.
    }
    if (!read) {
      io.err.Write(L"读取文件失败：" + path + L"\r\n");
      intake.failed = kExitSourceUnread;
      return intake;
    }
  }
  return intake;
}

// The engine's listener for the console: reports are kept until the rows before them
// are printed. With IndexNow on, a row that IndexNow takes up waits for its IndexNow
// outcome (the batch's end), and so do the rows after it.
class ConsoleBatch final : public EngineListener {
 public:
  ConsoleBatch(const PackedTexts& rows, bool indexNow)
      : rows_(rows), indexNowOn_(indexNow), reports_(rows.size()), indexNow_(rows.size()), awaiting_(rows.size()) {}

  void OnRowDone(BatchId, const RowReport& report) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (report.row < 0 || static_cast<std::size_t>(report.row) >= reports_.size()) return;
    if (report.outcome == RowOutcome::kQuotaUsedUp) quotaAnswered_ = true;
    const auto row = static_cast<std::size_t>(report.row);
    awaiting_[row] = indexNowOn_ && TakenUpByIndexNow(report);
    reports_[row] = report;
    changed_.notify_one();
  }
  void OnIndexNowDone(BatchId, const IndexNowRowReport& report) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (report.row < 0 || static_cast<std::size_t>(report.row) >= reports_.size()) return;
    const auto row = static_cast<std::size_t>(report.row);
    indexNow_[row] = report.text;
    awaiting_[row] = false;
    changed_.notify_one();
  }
  void OnBatchEnded(BatchId, const BatchSummary& summary) override {
    std::lock_guard<std::mutex> lock(mutex_);
    summary_ = summary;
    ended_ = true;
    changed_.notify_one();
  }

  // Waits at most a tick for news; the lines of the rows now finished in list order,
  // and whether every row is printed and the batch is over.
  bool TakeLines(Text& lines) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [this] { return next_ < reports_.size() && reports_[next_] && (ended_ || !awaiting_[next_]); };
    changed_.wait_for(lock, std::chrono::milliseconds(kTickMs), [&] { return ended_ || ready(); });
    while (ready()) {
      const RowReport& r = *reports_[next_];
      lines += RowLine(StatusOf(r.outcome), rows_[next_], r.validation.value_or(Text()), r.returned, indexNow_[next_]);
      lines += "\r\n";
      reports_[next_].reset();
      ++next_;
    }
    return ended_ && next_ == reports_.size();
  }
  [[nodiscard]] BatchSummary Summary() {
    std::lock_guard<std::mutex> lock(mutex_);
    return summary_;
  }
  [[nodiscard]] bool QuotaAnswered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return quotaAnswered_;
  }

 private:
  const PackedTexts& rows_;
  const bool indexNowOn_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<RowReport>> reports_;
  std::vector<Text> indexNow_;  // each row's IndexNow text
  std::vector<char> awaiting_;  // the row waits for its IndexNow outcome
  std::size_t next_ = 0;  // the first row not printed yet
  bool ended_ = false;
  bool quotaAnswered_ = false;
  BatchSummary summary_;
};

int RunBatch(Streams& io, const CliPlan& plan, const PackedTexts& rows, bool partialIntake, SuccessLog& log,
             RowRecorder& ledger, SuccessLog& indexNowLog) {
  ConsoleBatch batch(rows, plan.indexNow.has_value());
  ConsoleProgress progress(io.err, !plan.quiet);
  BatchJob job;
  job.urls = rows;
  job.endpoint = GbkFromUtf16(plan.endpoint);
  job.checkOnly = plan.checkOnly;
  job.threads = plan.threads;
  job.indexNow = plan.indexNow;

  const std::unique_ptr<SubmitServices> services = MakeProgramServices();
  BatchEngine engine(batch, *services, log, ledger, indexNowLog);
  // A process started with Ctrl+C ignored (a new process group) takes it again.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
  const ULONGLONG start = ::GetTickCount64();
  if (!engine.Start(std::move(job))) {
    io.err.WriteText("无法启动提交线程\r\n");
    return kExitSomeFailed;
  }
  bool stopSent = false;
  ULONGLONG lastDrawn = 0;
  for (;;) {
    Text lines;
    const bool over = batch.TakeLines(lines);
    if (!lines.empty()) {
      progress.Clear();
      io.out.WriteText(lines);
    }
    if (g_stopRequested && !stopSent) {
      stopSent = true;
      engine.Stop();  // the rows not started are reported at once
    }
    if (over) break;
    const ULONGLONG now = ::GetTickCount64();
    if (progress.enabled() && now - lastDrawn >= kTickMs) {
      const BatchProgress p = engine.Progress();
      progress.Show(ProgressText(p.done, p.total, static_cast<std::int64_t>(now - start)));
      lastDrawn = now;
    }
  }
  progress.Clear();
  (void)engine.WaitUntilEnded(std::chrono::milliseconds(kTickMs * 50));
  const BatchSummary summary = batch.Summary();
  // The hosts whose key file kept their rows from IndexNow, one line each.
  if (const Text problems = IndexNowKeyProblemsText(summary); !problems.empty()) io.err.WriteText(problems + "\r\n");
  io.out.WriteText(SummaryLine(summary, plan.checkOnly) + "\r\n");
  return BatchExitCode(summary, batch.QuotaAnswered(), partialIntake);
}

// --history: the ledger's days, newest first, or its lines from --since on, oldest
// first; read from the files alone. A month file that is there and cannot be read
// prints nothing and exits 4, as any source that cannot be read does.
int RunHistory(Streams& io, const std::wstring& folder, const CliOptions& options) {
  const LedgerDate today = SystemLedgerClock().Now().date;
  std::string lines;
  std::vector<std::wstring> unread;
  if (options.urls) {
    if (today < *options.since) {
      return Refuse(io, kExitBadArguments, L"--since 不能晚于今天：" + Utf16FromGbk(LedgerDateText(*options.since)),
                    true);
    }
    const LedgerEntriesRead read = LedgerEntriesBetween(folder, *options.since, today);
    for (const LedgerEntry& entry : read.entries) lines += HistoryEntryLine(entry) + "\r\n";
    unread = read.unreadFiles;
  } else {
    const LedgerDaysRead read = LedgerDays(folder, today, options.days.value_or(kHistoryDefaultDays));
    for (const LedgerDay& day : read.days) lines += HistoryDayLine(day) + "\r\n";
    unread = read.unreadFiles;
  }
  if (!unread.empty()) {
    for (const std::wstring& path : unread) io.err.Write(L"读取推送记录失败：" + path + L"\r\n");
    return kExitSourceUnread;
  }
  io.out.Write(Utf16FromCodePage(lines, CP_UTF8));
  return kExitAllDone;
}

int Run(Streams& io, std::span<const std::wstring> args) {
  const CliParse parse = ParseCliArguments(args);
  if (!parse.ok()) return Refuse(io, kExitBadArguments, parse.error, true);
  if (parse.options.help) {
    io.out.Write(CliUsageText());
    return kExitAllDone;
  }
  if (parse.options.version) {
    io.out.Write(CliVersionLine() + L"\r\n");
    return kExitAllDone;
  }
  const std::wstring folder = parse.options.folder.empty() ? RunDirectory() : FullPath(parse.options.folder);
  if (!IsFolder(folder)) return Refuse(io, kExitBadArguments, L"文件夹不存在：" + folder, false);
  if (parse.options.history) return RunHistory(io, folder, parse.options);
  const CliResolve resolved = ResolveCliPlan(parse.options, ReadDefaults(folder));
  if (!resolved.ok()) return Refuse(io, kExitBadArguments, resolved.error, true);
  CliPlan plan = resolved.plan;
  if (!plan.indexNowWarning.empty()) io.err.WriteText(plan.indexNowWarning + "\r\n");

  // Checking logs nothing, so it opens the log for reading only and never makes one.
  SuccessLog log;
  const LogOpening opening = log.Open(folder, plan.checkOnly ? LogAccess::kReadOnly : LogAccess::kReadWrite);
  // Pushing over a log that is there but could not be opened, or not read whole, would
  // push again what it could not show.
  if (const Text refusal = PushRefusalText(opening); !refusal.empty() && !plan.checkOnly) {
    return Refuse(io, kExitBadArguments, Utf16FromGbk(refusal), false);
  }
  if (!opening) return Refuse(io, kExitBadArguments, L"无法打开 success.txt：" + folder, false);
  // The IndexNow log beside it: one that is there but could not be read whole would
  // submit again what it holds, so IndexNow is off for the run instead.
  SuccessLog indexNowLog(kIndexNowLogName);
  if (plan.indexNow) {
    const LogOpening indexNowOpening = indexNowLog.Open(folder);
    if (const Text refusal = IndexNowLogRefusalText(indexNowOpening); !refusal.empty()) {
      io.err.WriteText(refusal + "\r\n");
      plan.indexNow.reset();
    }
  }
  const Intake intake = plan.sitemap ? ReadSitemap(io, *plan.sitemap, plan.quiet) : ReadFiles(io, plan.files);
  int code = intake.failed ? *intake.failed : kExitAllDone;
  // Every row that reaches the validator adds its line, a check's too.
  PushLedger ledger(folder, LedgerProgram::kConsole);
  if (!intake.failed) code = RunBatch(io, plan, intake.rows, intake.partial, log, ledger, indexNowLog);
  log.Close();
  indexNowLog.Close();
  return code;
}

}  // namespace

int RunConsoleProgram(std::span<const std::wstring> args) {
  Streams io;
  int code = kExitSomeFailed;
  try {
    code = Run(io, args);
  } catch (...) {
    io.err.WriteText("内存不足\r\n");
  }
  g_runOver = true;
  return code;
}
