// The log of accepted pushes, success.txt in the program's folder: the UTF-8 bytes of
// one URL per line, CR LF line ends, append only. The object holds the open file and the
// snapshot of the log's text taken when it was opened. The window and the console
// program may use one log at the same time: LogFile keeps it whole and tells each
// what the other logged, and the holds keep the two from pushing the same URL. The
// IndexNow log, indexnow.txt beside it, is the same kind of log under another name.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Text.h"
#include "submit/LogPort.h"
#include "submit/LogFileIo.h"
#include "submit/LogIndex.h"
#include "submit/LogFile.h"

enum class LogAccess {
  kReadWrite,  // created when missing
  kReadOnly,   // read, never created or written (checking only)
};

// What opening the log came to.
struct LogOpening {
  enum class Result {
    kOpened,  // open, and the snapshot is the whole file (a missing file, read only, is empty)
    // The file is there but could not be opened (another program holds it, a right is
    // missing): nothing of it is known, and a batch that pushes must not start, or every
    // URL it ever logged would be pushed again.
    kNotOpened,
    // For writing: there is no log and none could be made (a read-only folder), so
    // nothing was ever logged there. Pushes go on unlogged; the holds still work.
    kNotCreated,
    // Open, but the file could not be read whole (too large to hold in memory, a read
    // error): the snapshot is a part of it or nothing, so a URL logged long ago would be
    // pushed again. Appends and the lines appended from now on still work.
    kNotReadWhole,
  };
  Result result = Result::kNotOpened;
  // For every result but kOpened: the system's reason, its text and its number
  // (SystemErrorText), such as the text of ERROR_NOT_ENOUGH_MEMORY for a file too large.
  Text reason;
  // True when the file is open, read whole or not; the caller tells kNotReadWhole apart.
  explicit operator bool() const { return result == Result::kOpened || result == Result::kNotReadWhole; }
};

// Why a batch that pushes may not start on a log so opened, or empty when it may:
// "success.txt 无法打开，为避免重复推送，本次不提交。" (kNotOpened) or
// "success.txt 无法完整读取，为避免重复推送，本次不提交。" (kNotReadWhole), each followed by
// the system's reason.
[[nodiscard]] Text PushRefusalText(const LogOpening& opening);
// The same for the IndexNow log: why no IndexNow submission may go from a batch over
// it ("indexnow.txt 无法打开，为避免重复提交，本次不提交 IndexNow。" and the other), or empty.
[[nodiscard]] Text IndexNowLogRefusalText(const LogOpening& opening);

// The batch engine's log: the program's, and the console program's.
class SuccessLog final : public LogPort {
 public:
  // The file is read, written and flushed through ops (the system's when null), which
  // must outlive the log.
  explicit SuccessLog(LogFileIo* ops = nullptr) : file_(ops) {}
  // A log of this file name (kIndexNowLogName) in the folder Open is given.
  explicit SuccessLog(std::wstring_view fileName, LogFileIo* ops = nullptr) : file_(ops), fileName_(fileName) {}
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
  // Before a batch that pushes: opens the log again, in the folder and for the access of
  // the last Open, unless it is open for writing and was read whole, since a lock or a
  // missing right that kept it from the program at the last Open may have passed. What
  // the opening now is. Only while no batch runs on the log.
  const LogOpening& ReopenForPush();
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
  // The same for many, in one write and one flush.
  bool AppendAll(std::span<const std::string_view> urls) override;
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
  LogFile file_;
  std::wstring fileName_ = L"success.txt";
  LogOpening opening_;
  std::wstring folder_;  // of the last Open
  LogAccess access_ = LogAccess::kReadWrite;

  Text snapshot_;
  std::mutex indexMutex_;
  bool indexBuilt_ = false;
  LogIndex index_;

  // The holds of the rows in flight, by URL: the engine gives a URL to one row at a time.
  // Found by the URL's view, so a release allocates nothing.
  struct UrlHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::mutex holdsMutex_;
  std::unordered_map<std::string, LogFile::Hold, UrlHash, std::equal_to<>> holds_;
};
