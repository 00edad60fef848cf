// The log of accepted pushes as the batch engine sees it: the duplicate test and the
// append of an accepted URL (UTF-8 bytes). Called on worker threads, several at once.
#pragma once

#include <atomic>
#include <span>
#include <string_view>

// What holding a URL against the other programs that share the log came to.
enum class LogHold {
  kHeld,             // held: no other program submits it until it is released
  kLoggedElsewhere,  // another program logged it since the log was read: nothing to do
  kBusy,             // another program kept it for the whole wait: not held
  kCancelled,        // the batch stopped while the row waited: not held
};

class LogPort {
 public:
  virtual ~LogPort() = default;
  // The log as it was read when it was opened (this run's pushes are the engine's).
  [[nodiscard]] virtual bool IsLogged(std::string_view url) = 0;
  // Puts the line on the disk before it returns; false when it did not get written (the
  // engine goes on all the same: the push was accepted).
  virtual bool Append(std::string_view url) = 0;
  // Many at once, as the IndexNow step logs a request's URLs: one write and one trip to
  // the disk where the log can. False when any of them did not get written.
  virtual bool AppendAll(std::span<const std::string_view> urls) {
    bool all = true;
    for (const std::string_view url : urls) all = Append(url) && all;
    return all;
  }
  // Once a row has the URL in this run: keeps every other program on the same log (the
  // window and the console program on one folder) from submitting it until Release.
  // A wait for another program's hold gives up once stop is set. A log that no other
  // program shares holds every URL at once.
  [[nodiscard]] virtual LogHold Hold(std::string_view url, const std::atomic<bool>& stop) {
    (void)url;
    (void)stop;
    return LogHold::kHeld;
  }
  // Allocates nothing: it runs when a row's hold goes, however the row ended.
  virtual void Release(std::string_view url) noexcept { (void)url; }
};
