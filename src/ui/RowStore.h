// The rows of the URL list: four texts a row (the URL and three results), in insertion order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Text.h"

class RowStore {
 public:
  static constexpr int kColumns = 4;

  void Clear();
  // Inserts before the row at position; a position out of range appends. Returns the new index.
  int Insert(int position, std::string_view text);
  // The cell's text; valid until the store next changes.
  [[nodiscard]] std::string_view Get(int row, int column) const;
  // False when the row or column does not exist (nothing changes then).
  bool Set(int row, int column, std::string_view text);
  [[nodiscard]] int Count() const { return static_cast<int>(rows_.size()); }
  // Room for this many more rows holding about this many more URL bytes.
  void Reserve(std::size_t moreRows, std::size_t moreUrlBytes);

 private:
  // The URLs of all rows stand one after another in one buffer, so filling a long list
  // costs no allocation per row. Most rows never get a result, so the result cells are
  // made when the first of them is written.
  struct Row {
    std::uint32_t urlOffset;
    std::uint32_t urlLength;
    std::unique_ptr<std::array<Text, kColumns - 1>> results;
  };
  std::uint32_t AppendUrl(std::string_view text);

  std::vector<Row> rows_;
  std::string urls_;
};
