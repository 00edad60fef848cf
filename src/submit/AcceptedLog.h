// The log of accepted pushes as the batch engine sees it: the duplicate test and the
// append of an accepted URL (UTF-8 bytes). Called on worker threads, several at once.
#pragma once

#include <string_view>

class AcceptedLog {
 public:
  virtual ~AcceptedLog() = default;
  // The log as it was read when it was opened (this run's pushes are the engine's).
  [[nodiscard]] virtual bool IsLogged(std::string_view url) = 0;
  // Puts the line on the disk before it returns; false when it did not get written (the
  // engine goes on all the same: the push was accepted).
  virtual bool Append(std::string_view url) = 0;
};
