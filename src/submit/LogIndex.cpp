// Splitting the log's text into lines and the open-addressing set over them.
#include "submit/LogIndex.h"

#include <algorithm>
#include <bit>

namespace {

// FNV-1a over the bytes, then a final mix so that the low bits used for the slot are good.
std::uint64_t HashLine(std::string_view line) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : line) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::string_view LogIndex::LineAt(std::uint32_t index) const {
  const Span& span = lines_[index];
  return std::string_view(text_).substr(span.offset, span.length);
}

void LogIndex::Assign(std::string_view text) {
  text_ = text;
  lines_.clear();
  slots_.clear();
  lineCount_ = 0;
  // A log past 4 GiB cannot be held by a 32-bit program anyway; offsets stay 32-bit.
  const std::string_view all = text_;
  lines_.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? all.size() : end + 1;
    if (end == std::string_view::npos) end = all.size();
    std::size_t length = end - start;
    if (length > 0 && all[start + length - 1] == '\r') --length;
    if (length > 0) lines_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
    start = next;
  }
  lineCount_ = lines_.size();
  if (lines_.empty()) return;
  // At most half full, so probes stay short.
  slots_.assign(std::bit_ceil(lines_.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = LineAt(i);
    std::size_t slot = HashLine(line) & mask;
    // A line logged twice is kept once.
    while (slots_[slot] != 0 && LineAt(slots_[slot] - 1) != line) slot = (slot + 1) & mask;
    if (slots_[slot] == 0) slots_[slot] = i + 1;
  }
}

bool LogIndex::Contains(std::string_view line) const {
  if (line.empty() || slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashLine(line) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (LineAt(slots_[slot] - 1) == line) return true;
  }
  return false;
}
