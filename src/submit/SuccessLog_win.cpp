// The success log's file, its snapshot index and its closing.
#include "submit/SuccessLog.h"

void SuccessLog::Open(const std::wstring& folder) {
  const std::wstring path = folder + L"\\success.txt";
  // Read and write, created when missing, contents kept; others may read and write it.
  const FileHandle file = OpenFile(path, 6, 1);
  // A log that cannot be written (read-only, or held by a program that lets others only
  // read) still tells which URLs were pushed before: its lines are read all the same.
  const FileHandle readOnly = file ? 0 : OpenFile(path, 1, 1);
  // After the read the position stands at the end, so every line written is appended.
  const ByteBlock bytes = ReadWholeBytes(file ? file : readOnly);
  if (readOnly) CloseFile(readOnly);
  const std::string_view whole(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Text text(whole.substr(0, TextEndMark(whole)));
  {
    std::lock_guard<std::mutex> lock(indexMutex_);
    snapshot_ = std::move(text);
    indexBuilt_ = false;
  }
  std::lock_guard<std::mutex> lock(fileMutex_);
  file_ = file;
  // Told by the file's last byte, not the snapshot's: the snapshot ends at the first
  // end-of-file byte, and the lines go after whatever follows it.
  lastLineOpen_ = !bytes.empty() && bytes.back() != '\n';
}

bool SuccessLog::IsLogged(std::string_view url) {
  std::lock_guard<std::mutex> lock(indexMutex_);
  if (!indexBuilt_) {
    index_.Assign(snapshot_);
    indexBuilt_ = true;
  }
  return index_.Contains(url);
}

bool SuccessLog::Append(std::string_view url) {
  std::lock_guard<std::mutex> lock(fileMutex_);
  if (file_ == 0) return false;
  if (lastLineOpen_) {
    // Still one write: the line end of the old line and the new line go out together.
    if (!WriteLine(file_, ConcatText("\r\n", url))) return false;
    lastLineOpen_ = false;
  } else if (!WriteLine(file_, url)) {
    return false;
  }
  return FlushFile(file_);
}

void SuccessLog::Close() {
  std::lock_guard<std::mutex> lock(fileMutex_);
  CloseFile(file_);
  file_ = 0;
}

FileHandle SuccessLog::file() const {
  std::lock_guard<std::mutex> lock(fileMutex_);
  return file_;
}
