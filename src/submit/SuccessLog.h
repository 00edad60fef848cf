// The log of accepted pushes, success.txt in the program's folder: the UTF-8 bytes of
// one URL per line, CR LF line ends, append only. The object holds the open file and the
// snapshot of the log's text taken when it was opened.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "base/Files.h"
#include "base/Text.h"
#include "submit/AcceptedLog.h"
#include "submit/LoggedLines.h"

// The batch engine's log: the program's, and the console program's.
class SuccessLog final : public AcceptedLog {
 public:
  SuccessLog() = default;
  SuccessLog(const SuccessLog&) = delete;
  SuccessLog& operator=(const SuccessLog&) = delete;

  // Opens (or creates) success.txt in folder, takes its snapshot and forgets the index
  // of an earlier one. The window-created step calls it.
  void Open(const std::wstring& folder);
  // True when url (UTF-8 bytes) equals a whole line of the snapshot; lines logged during
  // this run are not in the snapshot. The snapshot's line set is made on first use, on
  // the submission thread, so a long log does not hold up the window's opening.
  [[nodiscard]] bool IsLogged(std::string_view url) override;
  // Writes url and its line end in one write and puts it on the disk; nothing once the
  // log is closed or could not be opened. False when the line did not get written.
  bool Append(std::string_view url) override;
  // Closes the file; later appends write nothing. The snapshot stays.
  void Close();

  [[nodiscard]] FileHandle file() const;
  // The log's text when it was opened; never changes until the next Open.
  [[nodiscard]] const Text& snapshot() const { return snapshot_; }

 private:
  // Guards file_ and lastLineOpen_ between the submission thread's appends and the close
  // on the main thread; held only for one write and its flush, never while the UI is asked.
  mutable std::mutex fileMutex_;
  FileHandle file_ = 0;
  // A log whose last line has no line end (edited by hand, or by another tool) would have
  // the next URL glued to it; the first append then ends that line first.
  bool lastLineOpen_ = false;

  Text snapshot_;
  std::mutex indexMutex_;
  bool indexBuilt_ = false;
  LoggedLines index_;
};
