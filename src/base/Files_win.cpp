// The open-file table behind FileHandle, and whole-file reads and line writes.
#include "base/Files.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "base/Encoding.h"
#include "base/WinHandles_win.h"

namespace {

// Handles are shared with the operation in progress, so a CloseFile on one thread
// never pulls the OS handle from under a write on another: the last user closes it.
class FileTable {
 public:
  FileHandle Add(UniqueFile file) {
    std::lock_guard<std::mutex> lock(mutex_);
    const FileHandle id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    files_.emplace(id, std::make_shared<UniqueFile>(std::move(file)));
    return id;
  }
  std::shared_ptr<UniqueFile> Find(FileHandle id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(id);
    return it == files_.end() ? nullptr : it->second;
  }
  void Remove(FileHandle id) {
    std::shared_ptr<UniqueFile> last;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(id);
    if (it == files_.end()) return;
    last = std::move(it->second);
    files_.erase(it);
  }

 private:
  std::mutex mutex_;
  std::map<FileHandle, std::shared_ptr<UniqueFile>> files_;
  FileHandle nextId_ = 1;
};

FileTable& Table() {
  static FileTable* table = new FileTable;  // lives to the end of the process, past any static clean-up
  return *table;
}

bool SeekTo(HANDLE h, LONGLONG position, DWORD method, LONGLONG* result = nullptr) {
  LARGE_INTEGER distance, now;
  distance.QuadPart = position;
  if (!::SetFilePointerEx(h, distance, &now, method)) return false;
  if (result) *result = now.QuadPart;
  return true;
}

}  // namespace

FileHandle OpenFile(const std::wstring& path, int mode, int share) {
  static constexpr struct {
    DWORD access;
    DWORD disposition;
  } kModes[] = {
      {GENERIC_READ, OPEN_EXISTING},                  // 1
      {GENERIC_WRITE, OPEN_EXISTING},                 // 2
      {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING},  // 3
      {GENERIC_WRITE, CREATE_ALWAYS},                 // 4
      {GENERIC_WRITE, OPEN_ALWAYS},                   // 5
      {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},    // 6
  };
  static constexpr DWORD kShares[] = {
      FILE_SHARE_READ | FILE_SHARE_WRITE,  // 1
      FILE_SHARE_WRITE,                    // 2: others may not read
      FILE_SHARE_READ,                     // 3: others may not write
      0,                                   // 4: others may not open it
  };
  if (mode < 1 || mode > 6 || share < 1 || share > 4 || path.empty()) return 0;
  UniqueFile file(::CreateFileW(path.c_str(), kModes[mode - 1].access, kShares[share - 1], nullptr,
                                kModes[mode - 1].disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  return Table().Add(std::move(file));
}

FileHandle OpenFile(std::string_view path, int mode, int share) {
  return OpenFile(Utf16FromGbk(path), mode, share);
}

namespace {

// Reads the rest of the file in one pass into a buffer sized once from the file's
// length; afterwards the position stands at the end of the file. Empty on failure.
template <typename Buffer>
Buffer ReadRest(FileHandle id) {
  auto file = Table().Find(id);
  if (!file) return {};
  const HANDLE h = file->get();
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size) || size.QuadPart <= 0) return {};
  Buffer bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
  } catch (...) {
    SeekTo(h, 0, FILE_END);
    return {};
  }
  std::size_t got = 0;
  bool failed = false;
  while (got < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 64u << 20));
    DWORD read = 0;
    if (!::ReadFile(h, bytes.data() + got, want, &read, nullptr)) {
      failed = true;
      break;
    }
    if (read == 0) break;
    got += read;
  }
  SeekTo(h, 0, FILE_END);
  if (failed) return {};
  bytes.resize(got);
  return bytes;
}

}  // namespace

ByteBlock ReadWholeBytes(FileHandle id) { return ReadRest<ByteBlock>(id); }

Text ReadWholeText(FileHandle id) {
  Text text = ReadRest<Text>(id);
  text.resize(TextEndMark(text));
  return text;
}

bool WriteLine(FileHandle id, std::string_view text) {
  auto file = Table().Find(id);
  if (!file) return false;
  const HANDLE h = file->get();
  LONGLONG before = 0;
  if (!SeekTo(h, 0, FILE_CURRENT, &before)) return false;
  // Text and line end go out in one write, so a killed process never leaves half a line.
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  DWORD written = 0;
  const BOOL ok = ::WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (!ok || written != line.size()) {
    SeekTo(h, before, FILE_BEGIN);
    return false;
  }
  return true;
}

bool FlushFile(FileHandle id) {
  auto file = Table().Find(id);
  return file && ::FlushFileBuffers(file->get());
}

void CloseFile(FileHandle id) { Table().Remove(id); }
