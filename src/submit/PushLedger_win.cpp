// The push ledger's appends on the Win32 file API: the month file of the line's date,
// kept open while the lines are of its month, each append at the true end under the
// ledger's lock, the file's start written by whoever finds it empty.
#include "submit/PushLedger.h"

#include <mutex>

#include "base/Encoding.h"
#include "submit/LedgerFile_win.h"
#include "submit/LedgerReader.h"

namespace {

// A month's key, for telling whether the open file is the line's.
int MonthKey(const LedgerDate& date) { return date.year * 12 + date.month - 1; }

constexpr unsigned long long kUnknownSize = ~0ull;

}  // namespace

struct PushLedger::Impl {
  Impl(std::wstring f, LedgerProgram p, LedgerClock& c) : folder(std::move(f)), program(p), clock(c) {}

  const std::wstring folder;
  const LedgerProgram program;
  LedgerClock& clock;

  // Guards the rest between the worker threads of this program.
  std::mutex mutex;
  UniqueFile file;
  int fileMonth = -1;
  // The file's size after this program's last append, which ended a line: while the
  // file has that size, its last byte needs no look.
  unsigned long long known = kUnknownSize;

  // The month file of date, open; false when it cannot be (a folder that may not be
  // written). The caller holds mutex.
  bool OpenMonth(const LedgerDate& date) {
    if (file && fileMonth == MonthKey(date)) return true;
    file.reset();
    known = kUnknownSize;
    file = OpenLedgerForAppend(folder, date.year, date.month);
    if (!file) return false;
    fileMonth = MonthKey(date);
    return true;
  }

  // Whether the file's last byte ends a line; false when it cannot be read (an empty
  // line before the next one is harmless, a line glued to another is not).
  bool EndsWithLineEnd(unsigned long long size) {
    if (size == known) return true;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(size - 1);
    at.OffsetHigh = static_cast<DWORD>((size - 1) >> 32);
    char last = 0;
    DWORD got = 0;
    return ::ReadFile(file.get(), &last, 1, &got, &at) && got == 1 && last == '\n';
  }
};

PushLedger::PushLedger(std::wstring folder, LedgerProgram program, LedgerClock* clock)
    : impl_(std::make_unique<Impl>(std::move(folder), program, clock ? *clock : SystemLedgerClock())) {}

PushLedger::~PushLedger() = default;

bool PushLedger::Record(const RowReport& report, std::string_view endpoint, bool checkOnly) {
  if (!ReachesLedger(report)) return true;
  const LocalStamp now = impl_->clock.Now();
  std::string line;
  AppendLedgerLine(line, LedgerLineOf(report, endpoint, checkOnly, now, impl_->program),
                   [](std::string& out, std::string_view text) { out.append(Utf8FromGbk(text)); });
  return Append(now.date, line);
}

bool PushLedger::RecordIndexNow(const RowReport& row, const IndexNowRowReport& report, std::string_view indexNowUrl) {
  const LocalStamp now = impl_->clock.Now();
  std::string line;
  AppendLedgerLine(line, IndexNowLedgerLineOf(row, report, indexNowUrl, now, impl_->program),
                   [](std::string& out, std::string_view text) { out.append(Utf8FromGbk(text)); });
  return Append(now.date, line);
}

bool PushLedger::Append(const LedgerDate& date, std::string_view line) {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  Impl& s = *impl_;
  if (!s.OpenMonth(date)) return false;
  const HANDLE file = s.file.get();
  const LedgerFileLock lock(file);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) return false;
  const auto end = static_cast<unsigned long long>(size.QuadPart);
  // The file's start and the line, or an ending for a last line left without one, go in
  // the line's one write: no reader ever sees a header alone or a line glued to another.
  std::string bytes;
  if (end == 0) {
    bytes.append(LedgerFileStart());
  } else if (!s.EndsWithLineEnd(end)) {
    bytes.append("\r\n");
  }
  bytes.append(line);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(end);
  at.OffsetHigh = static_cast<DWORD>(end >> 32);
  DWORD written = 0;
  if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at) || written != bytes.size()) {
    // A part of a line (a full disk) is taken back, so the next line starts clean.
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(end);
    if (::SetFilePointerEx(file, back, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
    s.known = kUnknownSize;
    return false;
  }
  s.known = end + written;
  // Until the system has put it on the disk a power cut can take it.
  return ::FlushFileBuffers(file) != FALSE;
}

std::optional<int> PushLedger::AcceptedToday() {
  const LedgerDate today = impl_->clock.Now().date;
  LedgerTally tally(today, 1);
  const LedgerFileRead read = ReadLedgerFile(LedgerMonthPath(impl_->folder, today.year, today.month),
                                             [&tally](std::string_view piece) { tally.Feed(piece); });
  if (read == LedgerFileRead::kUnread) return std::nullopt;
  return tally.days().front().accepted;
}

void PushLedger::Close() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  impl_->file.reset();
  impl_->fileMonth = -1;
  impl_->known = kUnknownSize;
}
