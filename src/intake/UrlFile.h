// The rows of a text file of URLs, one per line, in the encoding the file carries (GBK,
// or UTF-8 or UTF-16 named by a byte-order mark), each line trimmed and empty lines left
// out. A drop on the window and the console program's --file read them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/PackedTexts.h"

class UrlRowSink {
 public:
  virtual ~UrlRowSink() = default;
  // About how many rows, holding about how many bytes, are coming (for sizing).
  virtual void Reserve(std::size_t rows, std::size_t bytes) = 0;
  // One row, GBK.
  virtual void Add(std::string_view row) = 0;
};

// Rows kept end to end.
class PackedRowSink final : public UrlRowSink {
 public:
  explicit PackedRowSink(PackedTexts& rows) : rows_(rows) {}
  void Reserve(std::size_t rows, std::size_t bytes) override { rows_.Reserve(rows_.size() + rows, bytes); }
  void Add(std::string_view row) override { rows_.Add(row); }

 private:
  PackedTexts& rows_;
};

// False when the file cannot be opened. Read-only with every share allowed: a read-only
// file, or one an editor holds open, still reads. Any Unicode path.
bool ReadUrlFile(const std::wstring& path, UrlRowSink& sink);

// The same for a file's bytes already read.
void ReadUrlBytes(std::string_view bytes, UrlRowSink& sink);

// The rows of every file dropped at once, one file after another; a file that cannot
// be opened gives none, and running out of memory keeps the rows read until then.
[[nodiscard]] PackedTexts ReadDroppedFiles(const std::vector<std::wstring>& paths);

// The rows of a pasted text (see PastedRows), a character GBK lacks percent-encoded from
// its UTF-8 bytes as in a dropped file; none when memory runs out.
[[nodiscard]] PackedTexts RowsOfPastedText(std::u16string_view text);
