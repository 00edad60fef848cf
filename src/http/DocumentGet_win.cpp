// The document GET over WinINet: canonicalise, crack, connect, send, read in chunks, on
// a thread of the download's own that its caller leaves behind at the deadline or a
// cancel. HTTP/1.1, so WinINet keeps each connection open for the next request to its
// server. WinINet only: wininet.h and winhttp.h cannot share a translation unit.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "base/UniqueHandle.h"
#include "http/DeadlineThread.h"
#include "http/Verbs.h"

namespace http {
namespace {

inline void CloseInternetHandle(HINTERNET h) { ::InternetCloseHandle(h); }
using UniqueWinInet = UniqueHandle<HINTERNET, CloseInternetHandle>;

constexpr wchar_t kAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr DWORD kHostChars = 256, kUserChars = 128, kPasswordChars = 128, kPathChars = 2048;
constexpr DWORD kMaxRead = 102400;
// What the platform holds already when a body streams in (Wine's buffer is 8 KB): then
// whole chunks are read, each call waiting for its chunk, which is many times faster
// than a call for each 8 KB; a body that comes slower is read a piece at a time as it
// comes, so no call waits for more than has come.
constexpr DWORD kStreamingBytes = 8192;
// Above the children an index fetch has in flight at once, so none waits for a slot;
// WinINet's own default per server may be as low as 2.
constexpr DWORD kConnectionsPerServer = 8;

// One root handle for the whole process, opened at the first fetch and never closed:
// the process takes it along when it ends.
HINTERNET RootHandle() {
  static std::mutex mutex;
  static UniqueWinInet* root = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (!root) {
    DWORD connections = kConnectionsPerServer;
    ::InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &connections, sizeof(connections));
    UniqueWinInet opened(::InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!opened) return nullptr;
    root = new UniqueWinInet(std::move(opened));
  }
  return root->get();
}

// The platform's text for a WinINet error, with its number.
Text InternetErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                       FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   ::GetModuleHandleW(L"wininet.dll"), code, 0,
                                   reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::wstring message = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                              message.back() == L'.' || message.back() == L'。')) {
    message.pop_back();
  }
  const Text number = "WinINet 错误 " + std::to_string(code);
  return message.empty() ? number : GbkFromUtf16(message) + "（" + number + "）";
}

Text LastInternetError() { return InternetErrorText(::GetLastError()); }

std::wstring Canonicalize(const std::wstring& address) {
  DWORD size = static_cast<DWORD>(address.size() * 3 + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::wstring out(size, L'\0');
    DWORD length = size;
    if (::InternetCanonicalizeUrlW(address.c_str(), out.data(), &length, ICU_NO_ENCODE)) {
      out.resize(length);
      return out;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    size = length + 1;
  }
  return {};
}

struct AddressParts {
  INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
  INTERNET_PORT port = 0;
  std::wstring host, user, password, pathWithQuery;
};

bool Crack(const std::wstring& address, AddressParts& parts) {
  std::vector<wchar_t> host(kHostChars), user(kUserChars), password(kPasswordChars), path(kPathChars);
  URL_COMPONENTSW c{};
  c.dwStructSize = sizeof(c);
  c.lpszHostName = host.data();
  c.dwHostNameLength = kHostChars;
  c.lpszUserName = user.data();
  c.dwUserNameLength = kUserChars;
  c.lpszPassword = password.data();
  c.dwPasswordLength = kPasswordChars;
  c.lpszUrlPath = path.data();  // no extra-info buffer, so the query stays with the path
  c.dwUrlPathLength = kPathChars;
  if (!::InternetCrackUrlW(address.c_str(), 0, 0, &c)) return false;
  parts.scheme = c.nScheme;
  parts.port = c.nPort;
  parts.host.assign(host.data(), c.dwHostNameLength);
  parts.user.assign(user.data(), c.dwUserNameLength);
  parts.password.assign(password.data(), c.dwPasswordLength);
  parts.pathWithQuery.assign(path.data(), c.dwUrlPathLength);
  return !parts.host.empty();
}

DWORD QueryNumber(HINTERNET request, DWORD info) {
  DWORD value = 0, size = sizeof(value);
  if (!::HttpQueryInfoW(request, info | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return 0;
  return value;
}

bool HasHeader(HINTERNET request, DWORD info) {
  wchar_t value[64] = {};
  DWORD size = sizeof(value);
  return ::HttpQueryInfoW(request, info, value, &size, nullptr) != FALSE ||
         ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// Collects the body in pieces and joins them once, so a long download of unknown size
// never holds more than twice its bytes.
class BodyPieces {
 public:
  // A known length (at most the document's limit) is taken at its word, so the body
  // lands in one block, taken once.
  void Expect(std::size_t length) {
    pieces_.emplace_back();
    pieces_.back().reserve(length);
  }
  void Append(const std::uint8_t* data, std::size_t n) {
    if (pieces_.empty() || pieces_.back().size() + n > pieces_.back().capacity()) {
      pieces_.emplace_back();
      pieces_.back().reserve(std::max<std::size_t>(n, kPiece));
    }
    pieces_.back().insert(pieces_.back().end(), data, data + n);
    total_ += n;
  }
  [[nodiscard]] std::size_t size() const { return total_; }
  ByteBlock Join() {
    if (pieces_.size() == 1) return std::move(pieces_.front());
    ByteBlock all;
    all.reserve(total_);
    for (ByteBlock& piece : pieces_) {
      all.insert(all.end(), piece.begin(), piece.end());
      piece = ByteBlock();
    }
    return all;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 20;
  std::vector<ByteBlock> pieces_;
  std::size_t total_ = 0;
};

using Clock = DeadlineThread::Clock;

// One download as it runs on its own thread: what it was asked, what it found, and
// whether to stop (at the next piece of the body): its caller's cancel, which it looks
// at only while the caller waits for it, or the caller having left it. The caller's
// progress is told only while the caller waits too.
class PendingGet {
 public:
  PendingGet(std::string_view address, const DocumentLimit& limit, const Cancellation* cancel,
           const std::function<void(const GetProgress&)>& progress)
      : address(address), limit(limit), deadline(Clock::now() + limit.deadline), cancel_(cancel),
        progress_(progress) {}

  [[nodiscard]] bool Stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return leftBehind_ || (cancel_ && cancel_->cancelled());
  }
  void Tell(const GetProgress& progress) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!leftBehind_ && progress_) progress_(progress);
  }
  // The caller stops waiting: the cancel and the progress may be gone from now on.
  void Leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    leftBehind_ = true;
    cancel_ = nullptr;
    progress_ = nullptr;
  }

  const Text address;
  const DocumentLimit limit;
  const Clock::time_point deadline;
  GotDocument result;
  // The request while it is open; one left with its body unread stays open here when the
  // download ends, to be closed aside (see CloseAside). Closed request first.
  UniqueWinInet connection;
  UniqueWinInet request;

 private:
  std::mutex mutex_;
  const Cancellation* cancel_;
  std::function<void(const GetProgress&)> progress_;
  bool leftBehind_ = false;
};

GotDocument Failed(GetFailure failure, Text cause = {}) {
  GotDocument failed;
  failed.failure = failure;
  failed.cause = std::move(cause);
  return failed;
}

GotDocument Failed(Text cause) { return Failed(GetFailure::kFailed, std::move(cause)); }

GotDocument Fetch(PendingGet& d) {
  const std::string_view address = d.address;
  const DocumentLimit& limit = d.limit;
  if (address.empty()) return Failed("地址为空");
  const std::string_view withoutFragment = address.substr(0, address.find('#'));
  const std::wstring canonical = Canonicalize(Utf16FromGbk(withoutFragment));
  AddressParts parts;
  if (canonical.empty() || !Crack(canonical, parts)) return Failed("地址无法解析");
  if (parts.scheme != INTERNET_SCHEME_HTTP && parts.scheme != INTERNET_SCHEME_HTTPS) {
    return Failed("只能获取 http 或 https 地址");
  }
  const HINTERNET root = RootHandle();
  if (!root) return Failed(LastInternetError());
  d.connection.reset(::InternetConnectW(root, parts.host.c_str(), parts.port,
                                        parts.user.empty() ? nullptr : parts.user.c_str(),
                                        parts.password.empty() ? nullptr : parts.password.c_str(),
                                        INTERNET_SERVICE_HTTP, 0, 0));
  if (!d.connection) return Failed(LastInternetError());
  const wchar_t* acceptTypes[] = {L"Accept: */* \r\n", nullptr};
  // A site moved from http to https redirects its sitemap there; the way back stays refused.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  if (parts.scheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  d.request.reset(::HttpOpenRequestW(d.connection.get(), L"GET", parts.pathWithQuery.c_str(), L"HTTP/1.1", nullptr,
                                     acceptTypes, flags, 0));
  if (!d.request) return Failed(LastInternetError());
  const HINTERNET request = d.request.get();
  static constexpr wchar_t kHeaders[] = L"Accept: */*\r\n\r\n";
  if (d.Stopped()) return Failed(GetFailure::kCancelled);
  if (!::HttpSendRequestW(request, kHeaders, static_cast<DWORD>(-1), nullptr, 0)) {
    return Failed(LastInternetError());
  }
  const DWORD status = QueryNumber(request, HTTP_QUERY_STATUS_CODE);
  if (status >= 400) return Failed("HTTP " + std::to_string(status));
  const DWORD contentLength = QueryNumber(request, HTTP_QUERY_CONTENT_LENGTH);
  // A document that says it is longer than its limit is not read at all.
  if (contentLength > limit.maxBytes && !limit.cutAtLimit) return Failed(GetFailure::kTooLarge);
  std::vector<std::uint8_t> chunk(kMaxRead);
  BodyPieces body;
  if (contentLength > 0) body.Expect(std::min<std::size_t>(contentLength, limit.maxBytes));
  GotDocument done;
  bool streaming = false;  // the last read was a whole chunk: the bytes flow
  for (;;) {
    if (d.Stopped()) return Failed(GetFailure::kCancelled);
    if (Clock::now() >= d.deadline) return Failed(GetFailure::kPastDeadline);
    const std::size_t room = limit.maxBytes - body.size();
    DWORD want = kMaxRead;
    if (!streaming || (limit.cutAtLimit && room == 0)) {
      // What has come: a server that sends slowly is seen at each piece, so the
      // deadline and the caller's leaving are too.
      DWORD available = 0;
      if (!::InternetQueryDataAvailable(request, &available, 0, 0)) return Failed(LastInternetError());
      if (available == 0) break;
      if (available < kStreamingBytes) want = available;
    }
    if (limit.cutAtLimit && room == 0) {
      done.cut = true;  // more came: it is left unread
      break;
    }
    // Without cutAtLimit a document is read to a byte past its limit, which tells one
    // that is longer; with it up to its limit.
    want = static_cast<DWORD>(std::min<std::size_t>(want, limit.cutAtLimit ? room : room + 1));
    DWORD got = 0;
    // A part of the document would pass for the whole of it: a failed read fails the
    // GET, and so does a body that ends short of its length (the platform takes a
    // connection closed early as the body's end).
    if (!::InternetReadFile(request, chunk.data(), want, &got)) return Failed(LastInternetError());
    if (got == 0) break;
    if (got > room) return Failed(GetFailure::kTooLarge);
    body.Append(chunk.data(), got);
    streaming = got == kMaxRead;
    d.Tell({body.size(), contentLength});
  }
  const bool shortOfItsLength = !done.cut && contentLength > 0 && body.size() < contentLength &&
                                !HasHeader(request, HTTP_QUERY_TRANSFER_ENCODING);
  if (!done.cut) {
    // Read to its end: the request closes at once, its connection kept for the next.
    d.request.reset();
    d.connection.reset();
  }
  if (shortOfItsLength) {
    return Failed("下载不完整：收到 " + std::to_string(body.size()) + " 字节，应为 " + std::to_string(contentLength) +
                  " 字节");
  }
  done.body = body.Join();
  return done;
}

// Closes a request left with its body unread on a thread of its own: the platform reads
// the rest of the body first (Wine's WinINet drains all that keeps coming, to keep the
// connection), which is no part of the download's answer. Without a thread it closes here.
void CloseAside(std::shared_ptr<PendingGet> download) {
  if (!download->request && !download->connection) return;
  try {
    std::thread([download]() mutable { download.reset(); }).detach();
  } catch (...) {
  }
}

}  // namespace

GotDocument GetDocument(std::string_view address, const DocumentLimit& limit, const Cancellation* cancel,
                        const std::function<void(const GetProgress&)>& progress) {
  try {
    auto download = std::make_shared<PendingGet>(address, limit, cancel, progress);
    DeadlineThread thread;
    const DeadlineThread::Outcome outcome = thread.Run(
        [download] {
          try {
            download->result = Fetch(*download);
          } catch (const std::bad_alloc&) {
            download->result = Failed(GetFailure::kOutOfMemory);
          }
        },
        download->deadline, [cancel] { return cancel && cancel->cancelled(); });
    switch (outcome) {
      case DeadlineThread::Outcome::kDone: {
        GotDocument result = std::move(download->result);
        CloseAside(std::move(download));
        return result;
      }
      case DeadlineThread::Outcome::kPastDeadline:
        download->Leave();
        return Failed(GetFailure::kPastDeadline);
      case DeadlineThread::Outcome::kGivenUp:
        download->Leave();
        return Failed(GetFailure::kCancelled);
    }
    return Failed(GetFailure::kCancelled);
  } catch (...) {
    // No memory, or no thread to be had.
    return Failed(GetFailure::kOutOfMemory);
  }
}

}  // namespace http
