// One row of the URL list as the result actions read it (copy, export, the retry list),
// and the test that tells a row whose push went through from one that still needs doing.
#pragma once

#include <functional>
#include <string_view>

// Views into the list's own storage: valid until the list next changes.
struct ResultRow {
  std::string_view url;         // column 0
  std::string_view validation;  // column 1
  std::string_view returned;    // column 2
  std::string_view indexNow;    // column 3, shown while IndexNow is on
};

// Whether column 2 says the URL needs no further push. The texts that say so belong to
// the submission worker; whoever makes the window hands the test in.
using RowSucceededTest = std::function<bool(std::string_view returned)>;
// Whether a row is left for IndexNow ("复制 IndexNow 未提交的网址"): handed in by whoever
// makes the window, as the texts belong to the submission worker.
using RowTest = std::function<bool(const ResultRow& row)>;
