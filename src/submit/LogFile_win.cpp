// The shared success log on the Win32 file API: byte-range locks far past the file's
// end serialise the programs' reads and appends and hold the URLs in flight (a lock
// needs no write access: a log opened only for reading holds its URLs too).
#include "submit/LogFile.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "base/FileObjectName_win.h"
#include "base/WinHandles_win.h"
#include "submit/LogBytes.h"
#include "submit/UnloggedList_win.h"

namespace {

// How often a hold that another program has is tried again.
constexpr DWORD kHoldRetryMs = 20;

OVERLAPPED At(unsigned long long offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

enum class LockTry { kLocked, kBusy, kUnsupported };

// One byte at offset; a file system without byte-range locks gives kUnsupported, and the
// log then works unshared: it holds its URLs against no other program.
LockTry TryLockByte(HANDLE file, unsigned long long offset, bool wait) {
  OVERLAPPED at = At(offset);
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (::LockFileEx(file, flags, 0, 1, 0, &at)) return LockTry::kLocked;
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return LockTry::kBusy;
  return LockTry::kUnsupported;
}

void UnlockByte(HANDLE file, unsigned long long offset) {
  OVERLAPPED at = At(offset);
  ::UnlockFileEx(file, 0, 1, 0, &at);
}

// The log's lock for the length of one read or append.
class LogLock {
 public:
  explicit LogLock(HANDLE file) : file_(file) {
    locked_ = TryLockByte(file_, kLogLockOffset, /*wait=*/true) == LockTry::kLocked;
  }
  ~LogLock() {
    if (locked_) UnlockByte(file_, kLogLockOffset);
  }
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

 private:
  HANDLE file_;
  bool locked_ = false;
};

bool FileSize(HANDLE file, unsigned long long& size) {
  LARGE_INTEGER s{};
  if (!::GetFileSizeEx(file, &s)) return false;
  size = static_cast<unsigned long long>(s.QuadPart);
  return true;
}

class SystemOps final : public LogFileIo {
 public:
  unsigned long ReadAt(Handle file, unsigned long long offset, void* into, unsigned long want,
                       unsigned long& got) override {
    OVERLAPPED at = At(offset);
    DWORD read = 0;
    const BOOL ok = ::ReadFile(file, into, want, &read, &at);
    got = read;
    if (ok) return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_HANDLE_EOF ? 0 : error;
  }
  unsigned long WriteAt(Handle file, unsigned long long offset, const void* from, unsigned long size,
                        unsigned long& written) override {
    OVERLAPPED at = At(offset);
    DWORD count = 0;
    const BOOL ok = ::WriteFile(file, from, size, &count, &at);
    written = count;
    return ok ? 0 : ::GetLastError();
  }
  unsigned long Flush(Handle file) override { return ::FlushFileBuffers(file) ? 0 : ::GetLastError(); }
};

// Bytes [from, to) of the file; the system's error code when they could not all be read
// (ERROR_NOT_ENOUGH_MEMORY when they cannot be held), and then out holds those that were.
DWORD ReadRange(LogFileIo& ops, HANDLE file, unsigned long long from, unsigned long long to, std::string& out) {
  out.clear();
  if (to <= from) return 0;
  if (to - from > out.max_size()) return ERROR_NOT_ENOUGH_MEMORY;
  try {
    out.resize(static_cast<std::size_t>(to - from));
  } catch (...) {
    out = std::string();
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  std::size_t got = 0;
  DWORD error = 0;
  while (got < out.size()) {
    const unsigned long want = static_cast<unsigned long>(std::min<std::size_t>(out.size() - got, 64u << 20));
    unsigned long read = 0;
    error = ops.ReadAt(file, from + got, out.data() + got, want, read);
    if (error) break;
    if (read == 0) {
      error = ERROR_HANDLE_EOF;  // shortened while it was read
      break;
    }
    got += read;
  }
  out.resize(got);
  return error;
}

// The file the holds lock when the log itself cannot be made (a read-only folder): one
// per log, in the user's temporary folder, so that the programs on one folder still
// hold their URLs against each other. None when that folder cannot be written either.
UniqueFile OpenStandIn(const std::wstring& logPath) {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return {};
  const std::wstring path = std::wstring(temp, n) + L"quenlo-holds-" + FileObjectName(logPath) + L".lock";
  return UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

LogFileIo& SystemLogFileIo() {
  static SystemOps ops;  // no state: nothing to tear down
  return ops;
}

struct LogFile::Impl {
  explicit Impl(LogFileIo& o) : ops(o) {}
  LogFileIo& ops;
  // Guards everything below between the worker threads of this program.
  std::mutex mutex;
  UniqueFile file;
  UniqueFile standIn;  // only while there is no log file and none could be made
  bool writable = false;
  unsigned long long known = 0;  // the file's end as this program last read it
  bool endsWithLineEnd = true;
  std::unordered_set<std::string> appended;  // lines appended since Open, by anyone
  // Pushes that no program could log, by anyone: they count as appended too, but they
  // are not in the file, so an append of one still writes it.
  UnloggedList unlogged;
  std::unordered_set<std::string> pushedUnlogged;

  // The URLs this program holds, by their byte: two threads never lock the same byte.
  std::mutex holdMutex;
  std::condition_variable holdFreed;
  std::unordered_set<unsigned long long> heldHere;

  // Where the holds' bytes are locked: the log, or its stand-in; null without either.
  // The caller holds mutex.
  [[nodiscard]] HANDLE HoldFile() const {
    if (file) return file.get();
    return standIn ? standIn.get() : nullptr;
  }

  // Reads what was appended since `known`; the caller holds mutex and the log's lock.
  bool ReadNewEnd() {
    unsigned long long size = 0;
    if (!FileSize(file.get(), size)) return false;
    if (size < known) known = 0;  // shortened or replaced by hand: read it anew
    if (size == known) return true;
    std::string bytes;
    if (ReadRange(ops, file.get(), known, size, bytes) != 0) return false;
    endsWithLineEnd = bytes.back() == '\n';
    DropEndMarks(bytes);
    for (const std::string_view line : TailLines(bytes)) appended.emplace(line);
    known = size;
    return true;
  }

  // Whether the file's last byte ends a line; false when it cannot be read (an empty
  // line before the next one is harmless, a URL glued to another line is not).
  bool LastByteEndsLine(unsigned long long size) {
    if (size == 0) return true;
    char last = 0;
    unsigned long got = 0;
    return ops.ReadAt(file.get(), size - 1, &last, 1, got) == 0 && got == 1 && last == '\n';
  }
};

LogFile::LogFile(LogFileIo* ops) : impl_(std::make_unique<Impl>(ops ? *ops : SystemLogFileIo())) {}
LogFile::~LogFile() = default;

LogFile::OpenResult LogFile::Open(const std::wstring& path, Access access, Text& text, unsigned long* error) {
  text.clear();
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  s.file.reset();
  s.standIn.reset();
  s.appended.clear();
  s.pushedUnlogged.clear();
  s.unlogged.Open(path);
  s.known = 0;
  s.endsWithLineEnd = true;
  s.writable = access == Access::kReadWrite;
  auto fail = [error](DWORD code, OpenResult result) {
    if (error) *error = code;
    return result;
  };
  if (error) *error = 0;
  const DWORD rights = GENERIC_READ | (s.writable ? GENERIC_WRITE : 0);
  // Others may read, write, rename and delete it meanwhile: the other program shares it
  // the same way.
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  s.file.reset(::CreateFileW(path.c_str(), rights, kShare, nullptr, s.writable ? OPEN_ALWAYS : OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  const DWORD firstError = s.file ? 0 : ::GetLastError();
  const bool forWriting = s.writable;
  if (!s.file && s.writable) {
    // A log that cannot be written (read-only, or held by a program that lets others only
    // read) still tells which URLs were pushed before: it is read, and takes no line.
    s.file.reset(::CreateFileW(path.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
    if (s.file) s.writable = false;
  }
  if (!s.file) {
    const DWORD code = ::GetLastError();
    const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    // A file that is there and cannot be read may hold every URL ever pushed.
    if (!missing) return fail(code, OpenResult::kNotOpened);
    if (!forWriting) return OpenResult::kOpened;
    s.writable = false;
    s.standIn = OpenStandIn(path);
    // Why it could not be made says more than that it is not there.
    return fail(firstError ? firstError : code, OpenResult::kNotCreated);
  }
  LogLock logLock(s.file.get());
  unsigned long long size = 0;
  if (!FileSize(s.file.get(), size)) return fail(::GetLastError(), OpenResult::kNotReadWhole);
  // Appends go to the true end whatever could be read, and only what comes after it is
  // read again.
  s.known = size;
  const DWORD readError = ReadRange(s.ops, s.file.get(), 0, size, text);
  if (readError) {
    s.endsWithLineEnd = s.LastByteEndsLine(size);
    return fail(readError, OpenResult::kNotReadWhole);
  }
  s.endsWithLineEnd = text.empty() || text.back() == '\n';
  return OpenResult::kOpened;
}

void LogFile::Close() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->file.reset();
  impl_->standIn.reset();
  impl_->unlogged.Close();
}

bool LogFile::IsOpen() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return static_cast<bool>(impl_->file);
}

bool LogFile::IsWritable() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->file && impl_->writable;
}

bool LogFile::AppendedSince(std::string_view url) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  unsigned long long size = 0;
  // The size alone is asked without the lock: most rows find the log unchanged.
  if (s.file && FileSize(s.file.get(), size) && size != s.known) {
    LogLock logLock(s.file.get());
    s.ReadNewEnd();
  }
  s.unlogged.TakeNew([&s](std::string_view pushed) { s.pushedUnlogged.emplace(pushed); });
  const std::string key(url);
  return s.appended.count(key) != 0 || s.pushedUnlogged.count(key) != 0;
}

LogFile::AppendResult LogFile::Append(std::string_view url) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  // What the log cannot take the other program still learns of, so it does not push
  // the URL again.
  const auto unlogged = [&s, url] {
    s.unlogged.Add(url);
    return AppendResult::kFailed;
  };
  if (!s.file || !s.writable) return unlogged();
  const HANDLE file = s.file.get();
  LogLock logLock(file);
  if (!s.ReadNewEnd()) return unlogged();
  const std::string key(url);
  if (s.appended.count(key) != 0) return AppendResult::kAlreadyThere;
  // A last line without its end would have the URL glued to it: end it in the same write.
  std::string line;
  line.reserve(url.size() + 4);
  if (!s.endsWithLineEnd) line.append("\r\n");
  line.append(url);
  line.append("\r\n");
  unsigned long written = 0;
  if (s.ops.WriteAt(file, s.known, line.data(), static_cast<unsigned long>(line.size()), written) != 0 ||
      written != line.size()) {
    // A part of a line (a full disk) is taken back, so the next line starts clean.
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(s.known);
    if (::SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
    return unlogged();
  }
  s.known += written;
  s.endsWithLineEnd = true;
  s.appended.insert(key);
  // The line is in the file, and every reader sees it; but until the system has put it
  // on the disk a power cut can take it, so the row must not say it is logged.
  if (s.ops.Flush(file) != 0) return AppendResult::kFailed;
  return AppendResult::kWritten;
}

LogFile::AppendResult LogFile::AppendLines(std::span<const std::string_view> urls) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  const auto unlogged = [&s, urls] {
    for (const std::string_view url : urls) s.unlogged.Add(url);
    return AppendResult::kFailed;
  };
  if (!s.file || !s.writable) return unlogged();
  const HANDLE file = s.file.get();
  LogLock logLock(file);
  if (!s.ReadNewEnd()) return unlogged();
  std::string lines;
  std::vector<std::string> added;
  added.reserve(urls.size());
  if (!s.endsWithLineEnd) lines.append("\r\n");
  for (const std::string_view url : urls) {
    std::string key(url);
    if (url.empty() || s.appended.count(key) != 0) continue;
    lines.append(url);
    lines.append("\r\n");
    s.appended.insert(key);  // taken back below if the write fails
    added.push_back(std::move(key));
  }
  if (added.empty()) return AppendResult::kAlreadyThere;
  unsigned long written = 0;
  if (s.ops.WriteAt(file, s.known, lines.data(), static_cast<unsigned long>(lines.size()), written) != 0 ||
      written != lines.size()) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(s.known);
    if (::SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
    for (const std::string& key : added) s.appended.erase(key);
    return unlogged();
  }
  s.known += written;
  s.endsWithLineEnd = true;
  if (s.ops.Flush(file) != 0) return AppendResult::kFailed;
  return AppendResult::kWritten;
}

LogFile::Hold LogFile::HoldUrl(std::string_view url, std::chrono::milliseconds timeout,
                                   const std::atomic<bool>* stop) {
  Hold hold;
  hold.log_ = this;
  hold.offset_ = HoldOffset(url);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto stopped = [stop] { return stop && stop->load(); };
  const auto giveUp = [&hold](bool cancelled) {
    hold.log_ = nullptr;
    hold.cancelled_ = cancelled;
    return std::move(hold);
  };
  {
    std::unique_lock<std::mutex> lock(impl_->holdMutex);
    // Woken by a release here; a stop is seen within one retry.
    for (;;) {
      if (impl_->heldHere.count(hold.offset_) == 0) break;
      if (stopped()) return giveUp(true);
      const auto next = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kHoldRetryMs));
      impl_->holdFreed.wait_until(lock, next);
      if (std::chrono::steady_clock::now() >= deadline && impl_->heldHere.count(hold.offset_) != 0) {
        return giveUp(false);
      }
    }
    impl_->heldHere.insert(hold.offset_);
  }
  hold.held_ = true;
  for (;;) {
    LockTry attempt = LockTry::kUnsupported;
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      // Also on a log this program may only read, or on the stand-in of one it could not
      // make: it cannot log the URL, but it still pushes it, and the other program must
      // not push it at the same moment.
      if (const HANDLE target = impl_->HoldFile()) attempt = TryLockByte(target, hold.offset_, /*wait=*/false);
    }
    if (attempt == LockTry::kLocked) hold.locked_ = true;
    if (attempt != LockTry::kBusy) return hold;
    const bool cancelled = stopped();
    if (cancelled || std::chrono::steady_clock::now() >= deadline) {
      hold.Release();
      hold.cancelled_ = cancelled;
      return hold;
    }
    ::Sleep(kHoldRetryMs);
  }
}

LogFile::Hold::~Hold() { Release(); }

LogFile::Hold::Hold(Hold&& other) noexcept
    : log_(std::exchange(other.log_, nullptr)),
      offset_(other.offset_),
      locked_(std::exchange(other.locked_, false)),
      held_(std::exchange(other.held_, false)),
      cancelled_(other.cancelled_) {}

LogFile::Hold& LogFile::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    Release();
    log_ = std::exchange(other.log_, nullptr);
    offset_ = other.offset_;
    locked_ = std::exchange(other.locked_, false);
    held_ = std::exchange(other.held_, false);
    cancelled_ = other.cancelled_;
  }
  return *this;
}

void LogFile::Hold::Release() {
  if (!log_) return;
  Impl& s = *log_->impl_;
  if (locked_) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (const HANDLE target = s.HoldFile()) UnlockByte(target, offset_);
  }
  {
    std::lock_guard<std::mutex> lock(s.holdMutex);
    s.heldHere.erase(offset_);
  }
  s.holdFreed.notify_all();
  log_ = nullptr;
  locked_ = false;
  held_ = false;
}
