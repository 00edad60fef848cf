// The push ledger's costs. Appends: 2,000 lines each, one at a time as a batch's rows
// end, into success.txt (LogFile::Append) and into the ledger (PushLedger::Record, the
// line made and converted too), each put on the disk; first alone, then while a second
// process of this program appends to the same file as fast as it can (the window and
// the console program on one folder). Reading: a year of ledger, 1,000,000 lines over
// twelve month files, read by a process of its own for its last 30 days (what a history
// window opens with), for the whole year, and for the lines of one day, with the
// reading process's peak memory. Prints its figures; asserts nothing.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/WinHandles_win.h"
#include "base/Encoding.h"
#include "submit/LedgerFile_win.h"
#include "submit/LedgerLine.h"
#include "submit/LedgerReader.h"
#include "submit/PushLedger.h"
#include "submit/LogFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
double Mb(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

constexpr int kAppends = 2000;
constexpr int kYearLines = 1000000;
constexpr std::string_view kEndpoint = "http://data.zz.baidu.com/urls?site=https://www.example-site.cn&token=SeCrEt";

std::string Address(const char* who, int i) {
  return std::string("https://www.example-site.cn/news/2026/12/")
      .append(who)
      .append("-")
      .append(std::to_string(i))
      .append(".html");
}

RowReport Pushed(std::string url, long long remain) {
  RowReport report;
  report.outcome = RowOutcome::kPushed;
  report.url = std::move(url);
  report.validation = Text(kTextValid);
  report.returned = Text(kTextPushed);
  report.remain = remain;
  return report;
}

std::wstring TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Takes a folder of this benchmark away with what it holds (one level of folders below).
void RemoveFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolder(folder + L"\\" + name);
      } else {
        ::DeleteFileW((folder + L"\\" + name).c_str());
      }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

unsigned long long SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The other program: appends until the stop file is there, then tells how many.
int AppendUntilStopped(const std::wstring& mode, const std::wstring& folder) {
  const std::wstring stop = folder + L"\\stop";
  int count = 0;
  if (mode == L"append-log") {
    LogFile log;
    Text text;
    log.Open(folder + L"\\success.txt", LogFile::Access::kReadWrite, text);
    while (!Exists(stop)) (void)log.Append(Address("other", count++));
  } else {
    PushLedger ledger(folder, LedgerProgram::kConsole);
    while (!Exists(stop)) (void)ledger.Record(Pushed(Address("other", count++), 1), kEndpoint, false);
  }
  std::printf("    (the other process appended %d %s meanwhile)\n", count,
              mode == L"append-log" ? "log lines" : "ledger lines");
  return 0;
}

struct Child {
  UniqueHandleW32 process;
  bool Start(const std::wstring& args) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return false;
    ::CloseHandle(pi.hThread);
    process.reset(pi.hProcess);
    return true;
  }
  void Wait() { ::WaitForSingleObject(process.get(), INFINITE); }
};

// Times kAppends appends of one kind into folder, the other process appending too when
// alongside; the file it watches is where the other's lines go.
double TimeAppends(const std::wstring& folder, bool ledger, bool alongside) {
  Child other;
  const std::wstring watched = ledger ? LedgerFolderPath(folder) : folder + L"\\success.txt";
  if (alongside) {
    if (!other.Start(std::wstring(ledger ? L"append-ledger" : L"append-log") + L" \"" + folder + L"\"")) return -1;
    // Measured once the other's appends have begun.
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit && !(ledger ? Exists(watched) : SizeOf(watched) > 0)) ::Sleep(1);
    ::Sleep(200);
  }
  LogFile log;
  Text text;
  if (!ledger) log.Open(folder + L"\\success.txt", LogFile::Access::kReadWrite, text);
  PushLedger pushLedger(folder, LedgerProgram::kWindow);
  const auto t0 = Clock::now();
  for (int i = 0; i < kAppends; ++i) {
    if (ledger) {
      (void)pushLedger.Record(Pushed(Address("this", i), 9999 - i), kEndpoint, false);
    } else {
      (void)log.Append(Address("this", i));
    }
  }
  const auto t1 = Clock::now();
  if (alongside) {
    UniqueFile(::CreateFileW((folder + L"\\stop").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    other.Wait();
  }
  return Ms(t0, t1) * 1000.0 / kAppends;
}

// The median of three rounds, each in a fresh folder: a flush's cost varies with
// whatever else the disk is doing.
double MedianAppend(bool ledger, bool alongside) {
  std::vector<double> rounds;
  for (int round = 0; round < 3; ++round) {
    const std::wstring folder = TempFolder((L"ledger-bench-" + std::to_wstring(round)).c_str());
    rounds.push_back(TimeAppends(folder, ledger, alongside));
    RemoveFolder(folder);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[1];
}

void Appends() {
  std::printf("appends, %d lines a round, one write and one flush per line, the median of 3 rounds:\n", kAppends);
  for (const bool alongside : {false, true}) {
    const double log = MedianAppend(false, alongside);
    const double ledger = MedianAppend(true, alongside);
    std::printf("  %s: success.txt %.1f us a line, push ledger %.1f us a line (%.2f x)\n",
                alongside ? "with another process appending at once" : "alone", log, ledger, ledger / log);
  }
}

// Twelve month files of 2026, the lines of each spread over its days in time order; a
// tenth invalid, a twentieth failed, the rest accepted with the quota left.
void WriteYear(const std::wstring& folder) {
  ::CreateDirectoryW(LedgerFolderPath(folder).c_str(), nullptr);
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const AppendUtf8Function toUtf8 = [](std::string& out, std::string_view text) { out.append(Utf8FromGbk(text)); };
  int written = 0;
  for (int month = 1; month <= 12; ++month) {
    const int lines = kYearLines / 12 + (month <= kYearLines % 12 ? 1 : 0);
    std::string file(LedgerFileStart());
    file.reserve(static_cast<std::size_t>(lines) * 150);
    for (int i = 0; i < lines; ++i, ++written) {
      const int secondOfMonth = static_cast<int>(static_cast<long long>(i) * kMonthDays[month - 1] * 86400 / lines);
      RowReport report = Pushed(Address("year", written), 100000 - i % 100000);
      if (i % 10 == 9) {
        report.outcome = RowOutcome::kInvalid;
        report.returned = Text(kTextInvalid);
        report.remain.reset();
      } else if (i % 20 == 4) {
        report.outcome = RowOutcome::kPushRejected;
        report.returned = "{\"success\":0,\"message\":\"over, something\"}";
        report.remain.reset();
      }
      const LocalStamp at{{2026, month, secondOfMonth / 86400 + 1}, secondOfMonth / 3600 % 24, secondOfMonth / 60 % 60,
                          secondOfMonth % 60, 480};
      AppendLedgerLine(file, LedgerLineOf(report, kEndpoint, false, at, LedgerProgram::kWindow), toUtf8);
    }
    const UniqueFile out(::CreateFileW(LedgerMonthPath(folder, 2026, month).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD done = 0;
    ::WriteFile(out.get(), file.data(), static_cast<DWORD>(file.size()), &done, nullptr);
  }
}

void PrintMemory(const char* when) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return;
  std::printf("  %s: peak private bytes %.1f MB, peak working set %.1f MB\n", when, Mb(counters.PeakPagefileUsage),
              Mb(counters.PeakWorkingSetSize));
}

// The reading process: the last 30 days, then the whole year, then one day's lines.
int ReadYear(const std::wstring& folder) {
  PrintMemory("reader at its start");
  auto t0 = Clock::now();
  // November 16th to December 15th: the most a window of 30 days reads, two month files.
  const LedgerDaysRead month = LedgerDays(folder, {2026, 12, 15}, 30);
  auto t1 = Clock::now();
  long long accepted = 0;
  for (const LedgerDay& day : month.days) accepted += day.accepted;
  std::printf("  30 days, 2026-11-16 to 2026-12-15 (2 month files): %.1f ms, %lld accepted, the latest day's "
              "quota left %lld\n",
              Ms(t0, t1), accepted, month.days.front().remain.value_or(-1));
  PrintMemory("after the 30 days");
  t0 = Clock::now();
  const LedgerDaysRead year = LedgerDays(folder, {2026, 12, 31}, 365);
  t1 = Clock::now();
  long long lines = 0;
  for (const LedgerDay& day : year.days) lines += day.accepted + day.invalid + day.failed;
  std::printf("  the whole year (12 month files): %.1f ms, %lld lines counted\n", Ms(t0, t1), lines);
  t0 = Clock::now();
  const LedgerEntriesRead day = LedgerEntriesOf(folder, {2026, 12, 15});
  t1 = Clock::now();
  std::printf("  the lines of one day (one month file): %.1f ms, %zu lines\n", Ms(t0, t1), day.entries.size());
  PrintMemory("after the three");
  return lines == kYearLines ? 0 : 1;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argc == 3 && (std::wstring(argv[1]) == L"append-log" || std::wstring(argv[1]) == L"append-ledger")) {
    return AppendUntilStopped(argv[1], argv[2]);
  }
  if (argc == 3 && std::wstring(argv[1]) == L"read") return ReadYear(argv[2]);

  Appends();
  const std::wstring year = TempFolder(L"ledger-bench-year");
  const auto t0 = Clock::now();
  WriteYear(year);
  std::printf("a year of ledger: %d lines over 12 month files, %.1f MB, written in %.0f ms\n", kYearLines,
              Mb(static_cast<std::size_t>(SizeOf(LedgerMonthPath(year, 2026, 1)) * 12)), Ms(t0, Clock::now()));
  std::fflush(stdout);
  Child reader;
  if (!reader.Start(L"read \"" + year + L"\"")) return 1;
  reader.Wait();
  DWORD code = 1;
  ::GetExitCodeProcess(reader.process.get(), &code);
  RemoveFolder(year);
  return static_cast<int>(code);
}
