// Reading a text file of URLs into rows, whatever its encoding.
#include "intake/UrlFile.h"

#include <algorithm>

#include "base/Encoding.h"
#include "base/Files.h"
#include "intake/ImportText.h"
#include "intake/PastedText.h"
#include "intake/UrlRow.h"

bool ReadUrlFile(const std::wstring& path, UrlRowSink& sink) {
  File file(path, FileMode::kRead);
  if (!file) return false;
  const ByteBlock block = file.ReadWholeBytes();
  file.Close();
  ReadUrlBytes(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()), sink);
  return true;
}

void ReadUrlBytes(std::string_view bytes, UrlRowSink& sink) {
  const ImportLayout layout = DetectImportLayout(bytes);
  const std::string_view body = ImportBody(bytes, layout);

  auto insert = [&](std::string_view gbk) {
    const std::string_view line = TrimImportLine(gbk);
    if (line.empty()) return;
    if (HasControlCharacter(line)) {
      sink.Add(OneLineRow(line));
    } else {
      sink.Add(line);
    }
  };
  if (layout.encoding == ImportEncoding::kGbk || layout.encoding == ImportEncoding::kUtf8) {
    try {
      sink.Reserve(std::min<std::size_t>(EstimateLineCount(body), 1u << 26), body.size());
    } catch (...) {
      // Too many lines to size for at once: the rows then grow as they come.
    }
  }
  switch (layout.encoding) {
    case ImportEncoding::kGbk:
      ForEachLine(body, insert);
      break;
    case ImportEncoding::kUtf8:
      ForEachLine(body, [&](std::string_view utf8) {
        if (IsPlainAscii(utf8)) {
          insert(utf8);
        } else {
          insert(GbkFromUtf8OrPercent(utf8));
        }
      });
      break;
    case ImportEncoding::kUtf16Le:
    case ImportEncoding::kUtf16Be:
      ForEachLineUtf16(body, layout.encoding == ImportEncoding::kUtf16Be,
                       [&](std::u16string_view utf16) { insert(GbkFromUtf16OrPercent(utf16)); });
      break;
  }
}

PackedTexts ReadDroppedFiles(const std::vector<std::wstring>& paths) {
  PackedTexts rows;
  PackedRowSink sink(rows);
  try {
    for (const std::wstring& path : paths) {
      if (!path.empty()) (void)ReadUrlFile(path, sink);
    }
  } catch (...) {
    // Out of memory (a file of hundreds of millions of lines): the rows made so far stay.
  }
  return rows;
}

PackedTexts RowsOfPastedText(std::u16string_view text) {
  try {
    return PastedRows(text, [](std::u16string_view units) { return GbkFromUtf16OrPercent(units); });
  } catch (...) {
    return {};  // out of memory: nothing pasted rather than a part of it
  }
}
