// The success log's file, its snapshot index and its closing.
#include "submit/SuccessLog.h"

void SuccessLog::Open(const std::wstring& folder) {
  // Read and write, created when missing, contents kept; others may read and write it.
  const FileHandle file = OpenFile(folder + L"\\success.txt", 6, 1);
  // After the read the position stands at the end, so every line written is appended.
  Text text = ReadWholeText(file);
  {
    std::lock_guard<std::mutex> lock(indexMutex_);
    snapshot_ = std::move(text);
    indexBuilt_ = false;
  }
  std::lock_guard<std::mutex> lock(fileMutex_);
  file_ = file;
  lastLineOpen_ = !snapshot_.empty() && snapshot_.back() != '\n';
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
