// The network floor's verbs: what the program does over the network, each reading its
// answer within a limit in bytes and in time that the caller states. Declared without
// platform headers, so the floors above see neither WinHTTP nor WinINet: the POST goes
// over WinHTTP (PostSession_win.cpp, over the exchange of HttpRequest), the GET over
// WinINet (DocumentGet_win.cpp). Neither pumps the calling thread's messages.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "http/ContentTypes.h"

namespace http {

// The cancel of work in flight: set by whoever started it (from any thread), read by
// the work before each request and by a download between the pieces it reads.
class Cancellation {
 public:
  void Cancel() noexcept { cancelled_.store(true); }
  [[nodiscard]] bool cancelled() const noexcept { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

// --- POST --------------------------------------------------------------------------------

// Views of the caller's texts, which outlive the call.
struct PostRequest {
  std::string_view url;
  std::string_view contentType = kFormContentType;  // the Content-Type line's value
  std::string_view body;                            // sent as it is
  // The answer's limits. A body longer than maxAnswerBytes is not read on and fails the
  // exchange. The whole exchange, from the name to the body's last byte, ends within
  // deadline however slowly the bytes come; a phase in which nothing comes (the name,
  // the connection, the sending, the answer, a read of the body) fails it after
  // silentPhaseLimit already. Each is at least 1 (a byte, a second).
  std::size_t maxAnswerBytes = 0;
  std::chrono::seconds deadline{0};
  std::chrono::seconds silentPhaseLimit{0};
  // The answer's headers to hand back by name (any letter case), such as "Retry-After".
  std::span<const std::string_view> headersWanted;
};

struct PostAnswer {
  // The answer's status code (200, 401, 429 ...); 0 when no answer came whole.
  int status = 0;
  // "200 OK"; for a failed exchange the numbered failure text of http/FailureTexts.h
  // ("712 服务器未响应!", "713 读取数据失败!" for a body that was cut, too long or late).
  Text statusText;
  // The body exactly as received; empty when the exchange failed.
  ByteBlock body;
  // The value of each header of headersWanted, in its order; empty for one the answer
  // does not carry.
  std::vector<Text> headers;
};

// POSTs over one WinHTTP session kept open between them, so consecutive requests to a
// server go over its open keep-alive connections instead of a new TCP (and TLS)
// handshake each: HTTP/1.1, TLS for https, redirects followed as WinHTTP follows them,
// no cookies, no proxy, the header lines of every request of HttpRequest (its default
// block with the request's content type). One thread at a time: a session per worker.
class PostSession {
 public:
  PostSession();
  // Closes the session and its open connections.
  ~PostSession();
  PostSession(const PostSession&) = delete;
  PostSession& operator=(const PostSession&) = delete;

  // One POST, within the request's limits. The program's callers: the validator and the
  // push endpoint (submit/ProgramServices.h), at most 1 MiB of answer, 60 s for the
  // whole exchange and 30 s for a silent phase. The exchange runs on the session's
  // thread, which the call leaves behind at the deadline (the exchange then ends on its
  // own once the platform's call it waits in returns, and takes the session with it: the
  // next POST opens another).
  [[nodiscard]] PostAnswer Post(const PostRequest& request);

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

// --- GET ---------------------------------------------------------------------------------

// What one document's GET may take.
struct DocumentLimit {
  std::size_t maxBytes = 0;
  // True: the bytes past maxBytes are left unread and the rest is the document.
  // False: a longer document fails whole.
  bool cutAtLimit = false;
  // The whole download, from the request to its last byte, however slowly it comes.
  std::chrono::milliseconds deadline{0};
};

// Why a GET brought no document; the caller words the limits in its own terms.
enum class GetFailure {
  kNone,
  kFailed,        // `cause` says why: "HTTP 404", a WinINet error, "下载不完整：…", a bad address
  kTooLarge,      // longer than maxBytes without cutAtLimit (not read on; not read at all
                  // when its Content-Length says so)
  kPastDeadline,  // the deadline passed first
  kCancelled,     // the caller's cancel came first
  kOutOfMemory,
};

struct GotDocument {
  ByteBlock body;  // only ever whole, or with cutAtLimit the first maxBytes
  bool cut = false;  // cutAtLimit cut the body: more followed and was left unread
  GetFailure failure = GetFailure::kNone;
  Text cause;  // for kFailed
};

// How much of a document has come.
struct GetProgress {
  std::size_t received = 0;
  std::size_t length = 0;  // the length its headers promise; 0 when they promise none
};

// The document at the address (cut before "#") within its limit. The program's callers:
// the sitemap fetch (intake/SitemapLimits.h) gives a sitemap 50 MB and 300 s, a
// robots.txt its first 500 KiB (cutAtLimit) and 60 s. A cancel ends the wait for it at
// once. HTTP/1.1 with "Accept: */*" and no cache, TLS for https, redirects followed
// (from https back to http refused); the process's connections to a server are kept
// open and taken again by the next GET to it. The download runs on a thread of its own,
// left behind when the deadline or a cancel comes first (it stops at the next piece of
// the body it reads); a request left with its body unread is closed on a thread of its
// own too, since the platform reads the rest of the body before the close returns.
// `progress` is told on the download's thread after each piece that comes, and never
// once the call has returned (a slow one holds the return up). Safe to call from any
// thread; the root internet handle is shared by the process.
[[nodiscard]] GotDocument GetDocument(std::string_view address, const DocumentLimit& limit,
                                      const Cancellation* cancel = nullptr,
                                      const std::function<void(const GetProgress&)>& progress = {});

}  // namespace http
