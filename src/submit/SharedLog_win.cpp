// The shared success log on the Win32 file API: byte-range locks far past the file's
// end serialise the programs' reads and appends and hold the URLs in flight.
#include "submit/SharedLog.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "base/WinHandles_win.h"
#include "submit/LogTail.h"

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
// log then works as it always did, unshared.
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

// Bytes [from, to) of the file; false when a read failed.
bool ReadRange(HANDLE file, unsigned long long from, unsigned long long to, std::string& out) {
  out.clear();
  if (to <= from) return true;
  try {
    out.resize(static_cast<std::size_t>(to - from));
  } catch (...) {
    return false;
  }
  std::size_t got = 0;
  while (got < out.size()) {
    OVERLAPPED at = At(from + got);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 64u << 20));
    DWORD read = 0;
    if (!::ReadFile(file, out.data() + got, want, &read, &at) || read == 0) break;
    got += read;
  }
  out.resize(got);
  return got == to - from;
}

}  // namespace

struct SharedLog::Impl {
  // Guards everything below between the worker threads of this program.
  std::mutex mutex;
  UniqueFile file;
  bool writable = false;
  unsigned long long known = 0;  // the file's end as this program last read it
  bool endsWithLineEnd = true;
  std::unordered_set<std::string> appended;  // lines appended since Open, by anyone

  // The URLs this program holds, by their byte: two threads never lock the same byte.
  std::mutex holdMutex;
  std::condition_variable holdFreed;
  std::unordered_set<unsigned long long> heldHere;

  // Reads what was appended since `known`; the caller holds mutex and the log's lock.
  bool ReadNewEnd() {
    unsigned long long size = 0;
    if (!FileSize(file.get(), size)) return false;
    if (size < known) known = 0;  // shortened or replaced by hand: read it anew
    if (size == known) return true;
    std::string bytes;
    if (!ReadRange(file.get(), known, size, bytes)) return false;
    for (const std::string_view line : TailLines(bytes)) appended.emplace(line);
    endsWithLineEnd = bytes.back() == '\n';
    known = size;
    return true;
  }
};

SharedLog::SharedLog() : impl_(std::make_unique<Impl>()) {}
SharedLog::~SharedLog() = default;

bool SharedLog::Open(const std::wstring& path, Access access, Text& text) {
  text.clear();
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  s.file.reset();
  s.appended.clear();
  s.known = 0;
  s.endsWithLineEnd = true;
  s.writable = access == Access::kReadWrite;
  const DWORD rights = GENERIC_READ | (s.writable ? GENERIC_WRITE : 0);
  // Others may read and write it meanwhile: the other program shares it the same way.
  s.file.reset(::CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             s.writable ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!s.file && s.writable) {
    // A log that cannot be written (read-only, or held by a program that lets others only
    // read) still tells which URLs were pushed before: it is read, and takes no line.
    s.file.reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (s.file) s.writable = false;
  }
  if (!s.file) {
    const DWORD error = ::GetLastError();
    return !s.writable && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
  }
  LogLock logLock(s.file.get());
  unsigned long long size = 0;
  if (!FileSize(s.file.get(), size) || !ReadRange(s.file.get(), 0, size, text)) {
    // What could be read stands; later appends still go to the true end.
    s.known = text.size();
  } else {
    s.known = size;
  }
  s.endsWithLineEnd = text.empty() || text.back() == '\n';
  return true;
}

void SharedLog::Close() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->file.reset();
}

bool SharedLog::IsOpen() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return static_cast<bool>(impl_->file);
}

bool SharedLog::AppendedSince(std::string_view url) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  unsigned long long size = 0;
  // The size alone is asked without the lock: most rows find the log unchanged.
  if (s.file && FileSize(s.file.get(), size) && size != s.known) {
    LogLock logLock(s.file.get());
    s.ReadNewEnd();
  }
  return s.appended.count(std::string(url)) != 0;
}

SharedLog::AppendResult SharedLog::Append(std::string_view url) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  if (!s.file || !s.writable) return AppendResult::kFailed;
  const HANDLE file = s.file.get();
  LogLock logLock(file);
  if (!s.ReadNewEnd()) return AppendResult::kFailed;
  const std::string key(url);
  if (s.appended.count(key) != 0) return AppendResult::kAlreadyThere;
  // A last line without its end would have the URL glued to it: end it in the same write.
  std::string line;
  line.reserve(url.size() + 4);
  if (!s.endsWithLineEnd) line.append("\r\n");
  line.append(url);
  line.append("\r\n");
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(s.known);
  DWORD written = 0;
  if (!::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) ||
      !::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size()) {
    // A part of a line (a full disk) is taken back, so the next line starts clean.
    if (::SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
    return AppendResult::kFailed;
  }
  s.known += written;
  s.endsWithLineEnd = true;
  s.appended.insert(key);
  ::FlushFileBuffers(file);
  return AppendResult::kWritten;
}

SharedLog::Hold SharedLog::HoldUrl(std::string_view url, std::chrono::milliseconds timeout,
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
      // A log that is only read pushes nothing, so it needs to keep no one out.
      if (impl_->file && impl_->writable) attempt = TryLockByte(impl_->file.get(), hold.offset_, /*wait=*/false);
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

SharedLog::Hold::~Hold() { Release(); }

SharedLog::Hold::Hold(Hold&& other) noexcept
    : log_(std::exchange(other.log_, nullptr)),
      offset_(other.offset_),
      locked_(std::exchange(other.locked_, false)),
      held_(std::exchange(other.held_, false)),
      cancelled_(other.cancelled_) {}

SharedLog::Hold& SharedLog::Hold::operator=(Hold&& other) noexcept {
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

void SharedLog::Hold::Release() {
  if (!log_) return;
  Impl& s = *log_->impl_;
  if (locked_) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) UnlockByte(s.file.get(), offset_);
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
