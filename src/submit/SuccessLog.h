// The log of accepted pushes, success.txt in the program's folder: the UTF-8 bytes of
// one URL per line, CR LF line ends, append only. The object holds the open file and the
// snapshot of the log's text taken when it was opened. The window and the console
// program may use one log at the same time: SharedLog keeps it whole and tells each
// what the other logged, and the holds keep the two from pushing the same URL.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Text.h"
#include "submit/AcceptedLog.h"
#include "submit/LogFileOps.h"
#include "submit/LoggedLines.h"
#include "submit/SharedLog.h"

enum class LogAccess {
  kReadWrite,  // created when missing
  kReadOnly,   // read, never created or written (checking only)
};

// What opening the log came to.
struct LogOpening {
  enum class Result {
    kOpened,        // open, and the snapshot is the whole file (a missing file, read only, is empty)
    kNotOpened,     // it could neither be opened nor created: nothing is known, no line is taken
    // Open, but the file could not be read whole (too large to hold in memory, a read
    // error): the snapshot is a part of it or nothing, so a URL logged long ago would be
    // pushed again. Appends and the lines appended from now on still work.
    kNotReadWhole,
  };
  Result result = Result::kNotOpened;
  // For kNotOpened and kNotReadWhole: the system's reason, its text and its number
  // (SystemErrorText), such as the text of ERROR_NOT_ENOUGH_MEMORY for a file too large.
  Text reason;
  // True when the file is open, read whole or not; the caller tells kNotReadWhole apart.
  explicit operator bool() const { return result != Result::kNotOpened; }
};

// What the user is told when a batch that pushes would start on a log not read whole:
// "success.txt 无法完整读取，为避免重复推送，本次不提交。" and the system's reason.
[[nodiscard]] Text NotReadWholeText(const LogOpening& opening);

// The batch engine's log: the program's, and the console program's.
class SuccessLog final : public AcceptedLog {
 public:
  // The file is read, written and flushed through ops (the system's when null), which
  // must outlive the log.
  explicit SuccessLog(LogFileOps* ops = nullptr) : file_(ops) {}
  SuccessLog(const SuccessLog&) = delete;
  SuccessLog& operator=(const SuccessLog&) = delete;

  // Opens (or creates) success.txt in folder, takes its snapshot and forgets the index
  // of an earlier one. The window-created step calls it. False (as a bool) when it
  // could not be opened; a missing log opened read-only is no failure: it is empty. A
  // log that is open but could not be read whole says so (kNotReadWhole): a batch that
  // pushes must not start on it.
  LogOpening Open(const std::wstring& folder, LogAccess access = LogAccess::kReadWrite);
  // What the last Open came to; kNotOpened before the first.
  [[nodiscard]] const LogOpening& opening() const { return opening_; }
  // True when url (UTF-8 bytes) equals a whole line of the snapshot, or of a line
  // appended since the log was opened, by this program or another. The snapshot's line
  // set is made on first use, on a worker thread, so a long log does not hold up the
  // window's opening.
  [[nodiscard]] bool IsLogged(std::string_view url) override;
  // Writes url and its line end in one write at the file's end and puts it on the disk;
  // nothing once the log is closed or could not be opened, and nothing when another
  // program appended the same line meanwhile. False when the line is not in the file,
  // or the system could not put it on the disk.
  bool Append(std::string_view url) override;
  // Holds url against the other programs on this log until Release; waits for one that
  // has it in flight (at most a row's two requests and their time-outs), and no longer
  // once stop is set.
  [[nodiscard]] LogHold Hold(std::string_view url, const std::atomic<bool>& stop) override;
  void Release(std::string_view url) noexcept override;
  // Closes the file; later appends write nothing. The snapshot stays.
  void Close();

  [[nodiscard]] bool IsOpen() const { return file_.IsOpen(); }
  // The log's text when it was opened, without its bytes 0x00 and 0x1A (part of no
  // URL, they end no line); never changes until the next Open.
  [[nodiscard]] const Text& snapshot() const { return snapshot_; }

 private:
  SharedLog file_;
  LogOpening opening_;

  Text snapshot_;
  std::mutex indexMutex_;
  bool indexBuilt_ = false;
  LoggedLines index_;

  // The holds of the rows in flight, by URL: the engine gives a URL to one row at a time.
  // Found by the URL's view, so a release allocates nothing.
  struct UrlHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::mutex holdsMutex_;
  std::unordered_map<std::string, SharedLog::Hold, UrlHash, std::equal_to<>> holds_;
};
