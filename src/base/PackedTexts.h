// Texts packed end to end in one buffer: a hundred thousand rows cost two allocations
// instead of a hundred thousand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

class PackedTexts {
 public:
  void Reserve(std::size_t count, std::size_t bytes) {
    spans_.reserve(count);
    bytes_.reserve(bytes);
  }
  void Add(std::string_view text) {
    spans_.push_back({bytes_.size(), text.size()});
    bytes_.append(text);
  }
  // Takes back the last Add.
  void RemoveLast() {
    bytes_.resize(spans_.back().offset);
    spans_.pop_back();
  }
  void Append(const PackedTexts& other) {
    for (std::size_t i = 0; i < other.size(); ++i) Add(other[i]);
  }
  [[nodiscard]] std::size_t size() const { return spans_.size(); }
  [[nodiscard]] bool empty() const { return spans_.empty(); }
  [[nodiscard]] std::string_view operator[](std::size_t i) const {
    return std::string_view(bytes_).substr(spans_[i].offset, spans_[i].length);
  }
  [[nodiscard]] TextArray ToTextArray() const {
    TextArray out;
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }

 private:
  struct Span {
    std::size_t offset, length;
  };
  std::string bytes_;
  std::vector<Span> spans_;
};
