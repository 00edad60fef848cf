// The success log's file, its snapshot index, the holds of the rows in flight and its
// closing.
#include "submit/SuccessLog.h"

#include <chrono>

#include "base/SystemError_win.h"
#include "submit/LogBytes.h"

namespace {

// How long a row waits for a URL that another program is submitting: that program's
// two requests with their time-outs, and some room.
constexpr std::chrono::seconds kHoldWait{150};

}  // namespace

LogOpening SuccessLog::Open(const std::wstring& folder, LogAccess access) {
  Text text;
  unsigned long error = 0;
  const LogFile::OpenResult opened = file_.Open(
      folder + L"\\" + fileName_,
      access == LogAccess::kReadOnly ? LogFile::Access::kReadOnly : LogFile::Access::kReadWrite, text, &error);
  LogOpening opening;
  switch (opened) {
    case LogFile::OpenResult::kOpened: opening.result = LogOpening::Result::kOpened; break;
    case LogFile::OpenResult::kNotOpened: opening.result = LogOpening::Result::kNotOpened; break;
    case LogFile::OpenResult::kNotCreated: opening.result = LogOpening::Result::kNotCreated; break;
    case LogFile::OpenResult::kNotReadWhole: opening.result = LogOpening::Result::kNotReadWhole; break;
  }
  if (opening.result != LogOpening::Result::kOpened) opening.reason = SystemErrorText(error);
  // Every line of the file counts, also those behind a zero or end-of-file byte.
  DropEndMarks(text);
  std::lock_guard<std::mutex> lock(indexMutex_);
  snapshot_ = std::move(text);
  indexBuilt_ = false;
  opening_ = opening;
  folder_ = folder;
  access_ = access;
  return opening;
}

const LogOpening& SuccessLog::ReopenForPush() {
  const bool ready = opening_.result == LogOpening::Result::kOpened && file_.IsWritable();
  if (!ready && !folder_.empty()) (void)Open(std::wstring(folder_), access_);
  return opening_;
}

bool SuccessLog::IsLogged(std::string_view url) {
  {
    std::lock_guard<std::mutex> lock(indexMutex_);
    if (!indexBuilt_) {
      index_.Assign(snapshot_);
      indexBuilt_ = true;
    }
    if (index_.Contains(url)) return true;
  }
  return !url.empty() && file_.AppendedSince(url);
}

bool SuccessLog::Append(std::string_view url) { return file_.Append(url) != LogFile::AppendResult::kFailed; }

bool SuccessLog::AppendAll(std::span<const std::string_view> urls) {
  return file_.AppendLines(urls) != LogFile::AppendResult::kFailed;
}

LogHold SuccessLog::Hold(std::string_view url, const std::atomic<bool>& stop) {
  LogFile::Hold hold = file_.HoldUrl(url, kHoldWait, &stop);
  if (!hold.held()) return hold.cancelled() ? LogHold::kCancelled : LogHold::kBusy;
  // Held now: what the other program logged before it let the URL go is on the file.
  const LogHold result = file_.AppendedSince(url) ? LogHold::kLoggedElsewhere : LogHold::kHeld;
  std::lock_guard<std::mutex> lock(holdsMutex_);
  holds_.insert_or_assign(std::string(url), std::move(hold));
  return result;
}

void SuccessLog::Release(std::string_view url) noexcept {
  LogFile::Hold released;  // let go once the lock is left
  std::lock_guard<std::mutex> lock(holdsMutex_);
  if (auto it = holds_.find(url); it != holds_.end()) {
    released = std::move(it->second);
    holds_.erase(it);
  }
}

void SuccessLog::Close() { file_.Close(); }
