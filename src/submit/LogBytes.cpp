// Splitting a piece of the log into lines, and a URL's hold byte.
#include "submit/LogBytes.h"

#include <algorithm>

std::vector<std::string_view> TailLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::size_t length = end - start;
    if (length > 0 && bytes[start + length - 1] == '\r') --length;
    if (length > 0) lines.push_back(bytes.substr(start, length));
    start = next;
  }
  return lines;
}

void DropEndMarks(std::string& bytes) {
  if (bytes.find_first_of(std::string_view("\0\x1A", 2)) == std::string::npos) return;
  bytes.erase(std::remove_if(bytes.begin(), bytes.end(), [](char c) { return c == '\0' || c == '\x1A'; }),
              bytes.end());
}

unsigned long long HoldOffset(std::string_view url) {
  // FNV-1a: two URLs share a byte only by chance, and then merely wait for each other.
  unsigned long long h = 14695981039346656037ull;
  for (const char c : url) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return kLogLockOffset + 1 + (h % kHoldSlots);
}
