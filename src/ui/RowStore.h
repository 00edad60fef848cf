// The rows of the URL list: three texts a row, in insertion order.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "app/Text.h"

class RowStore {
 public:
  static constexpr int kColumns = 3;

  void Clear() { rows_.clear(); }
  // Inserts before the row at position; a position out of range appends. Returns the new index.
  int Insert(int position, std::string_view text);
  [[nodiscard]] const Text& Get(int row, int column) const;
  // False when the row or column does not exist (nothing changes then).
  bool Set(int row, int column, std::string_view text);
  [[nodiscard]] int Count() const { return static_cast<int>(rows_.size()); }
  void Reserve(std::size_t rows) { rows_.reserve(rows); }

 private:
  // Most rows of a long list have only their URL, so the two result cells are made
  // when the first of them is written: a row costs little more than its text.
  struct Row {
    Text url;
    std::unique_ptr<std::array<Text, kColumns - 1>> results;
  };
  std::vector<Row> rows_;
};
