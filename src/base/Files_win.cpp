// Opening, reading and writing a File over the Win32 file API.
#include "base/Files.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/Encoding.h"

namespace {

bool SeekTo(HANDLE h, LONGLONG position, DWORD method, LONGLONG* result = nullptr) {
  LARGE_INTEGER distance, now;
  distance.QuadPart = position;
  if (!::SetFilePointerEx(h, distance, &now, method)) return false;
  if (result) *result = now.QuadPart;
  return true;
}

HANDLE Open(const std::wstring& path, FileMode mode, FileShare share) {
  DWORD access = 0, disposition = 0;
  switch (mode) {
    case FileMode::kRead: access = GENERIC_READ, disposition = OPEN_EXISTING; break;
    case FileMode::kWrite: access = GENERIC_WRITE, disposition = OPEN_EXISTING; break;
    case FileMode::kReadWrite: access = GENERIC_READ | GENERIC_WRITE, disposition = OPEN_EXISTING; break;
    case FileMode::kWriteEmptied: access = GENERIC_WRITE, disposition = CREATE_ALWAYS; break;
    case FileMode::kWriteCreated: access = GENERIC_WRITE, disposition = OPEN_ALWAYS; break;
    case FileMode::kReadWriteCreated: access = GENERIC_READ | GENERIC_WRITE, disposition = OPEN_ALWAYS; break;
  }
  DWORD sharing = 0;
  switch (share) {
    case FileShare::kAll: sharing = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    case FileShare::kNoReading: sharing = FILE_SHARE_WRITE; break;
    case FileShare::kNoWriting: sharing = FILE_SHARE_READ; break;
    case FileShare::kNone: sharing = 0; break;
  }
  if (path.empty()) return nullptr;
  const HANDLE h = ::CreateFileW(path.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Reads the rest of the file in one pass into a buffer sized once from the file's
// length; afterwards the position stands at the end of the file. Empty on failure.
template <typename Buffer>
Buffer ReadRest(HANDLE h) {
  if (!h) return {};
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

File::File(const std::wstring& path, FileMode mode, FileShare share) : handle_(Open(path, mode, share)) {}

File::File(std::string_view path, FileMode mode, FileShare share) : File(Utf16FromGbk(path), mode, share) {}

File::~File() { Close(); }

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void File::Close() {
  if (handle_) ::CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

ByteBlock File::ReadWholeBytes() { return ReadRest<ByteBlock>(static_cast<HANDLE>(handle_)); }

Text File::ReadWholeText() {
  Text text = ReadRest<Text>(static_cast<HANDLE>(handle_));
  text.resize(TextEndMark(text));
  return text;
}

bool File::WriteLine(std::string_view text) {
  const HANDLE h = static_cast<HANDLE>(handle_);
  if (!h) return false;
  LONGLONG before = 0;
  if (!SeekTo(h, 0, FILE_CURRENT, &before)) return false;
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

bool File::Flush() { return handle_ && ::FlushFileBuffers(static_cast<HANDLE>(handle_)); }
