// The lines of the success log as a hash set, so that the duplicate test compares whole
// lines and costs the same for a log of ten lines or of a million.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LogIndex {
 public:
  // Indexes the log's text, which must stay as it is while the set is used (the
  // snapshot never changes after the window exists). Lines end in CR LF or in LF alone,
  // as other tools write them. Empty lines are not kept: an empty URL is never logged.
  void Assign(std::string_view text);
  [[nodiscard]] bool Contains(std::string_view line) const;
  [[nodiscard]] std::size_t LineCount() const { return lineCount_; }

 private:
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };
  [[nodiscard]] std::string_view LineAt(std::uint32_t index) const;

  std::string_view text_;
  std::vector<Span> lines_;
  // Open addressing: 0 is an empty slot, otherwise the line's index + 1.
  std::vector<std::uint32_t> slots_;
  std::size_t lineCount_ = 0;
};
