// The `threads` setting's value.
#include "submit/ThreadCount.h"

int ParseThreadCount(std::string_view value) {
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return kDefaultThreads;
  const std::size_t last = value.find_last_not_of(" \t");
  const std::string_view digits = value.substr(first, last - first + 1);
  // Two digits at most: a longer run of digits is out of range anyway and must not overflow.
  if (digits.size() > 2) return kDefaultThreads;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kDefaultThreads;
    n = n * 10 + (c - '0');
  }
  return n >= kMinThreads && n <= kMaxThreads ? n : kDefaultThreads;
}
