// The rows of a text file of URLs, one per line, in the encoding the file carries (GBK,
// or UTF-8 or UTF-16 named by a byte-order mark), each line trimmed and empty lines left
// out. The drop import fills the list with them; the console program its own rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class UrlRowSink {
 public:
  virtual ~UrlRowSink() = default;
  // About how many rows, holding about how many bytes, are coming (for sizing).
  virtual void Reserve(std::size_t rows, std::size_t bytes) = 0;
  // One row, GBK.
  virtual void Add(std::string_view row) = 0;
};

// False when the file cannot be opened. Read-only with every share allowed: a read-only
// file, or one an editor holds open, still reads.
bool ReadUrlFile(const std::wstring& path, UrlRowSink& sink);
