// The file-dropped handler: every line of every dropped text file becomes a row.
#include <algorithm>
#include <string>

#include "base/Files.h"
#include "base/Text.h"
#include "intake/ImportText.h"
#include "intake/ImportTextCodec.h"
#include "intake/Intake.h"
#include "ui/UrlList.h"

namespace {

// Appends the rows of one file; the counter runs on over several files.
void ImportOneFile(std::string_view path, int& position) {
  // Read-only with every share allowed: a read-only file, or one an editor holds open,
  // still imports.
  const FileHandle file = OpenFile(path, 1, 1);
  if (!file) return;
  const ByteBlock block = ReadWholeBytes(file);
  CloseFile(file);
  const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
  const ImportLayout layout = DetectImportLayout(bytes);
  const std::string_view body = ImportBody(bytes, layout);

  auto insert = [&](std::string_view gbk) {
    const std::string_view line = TrimImportLine(gbk);
    if (!line.empty()) UrlList::InsertRow(position++, line);
  };
  if (layout.encoding == ImportEncoding::kGbk || layout.encoding == ImportEncoding::kUtf8) {
    try {
      UrlList::Reserve(static_cast<int>(std::min<std::size_t>(EstimateLineCount(body), 1u << 26)), body.size());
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
          insert(GbkFromUtf8(utf8));
        }
      });
      break;
    case ImportEncoding::kUtf16Le:
    case ImportEncoding::kUtf16Be:
      ForEachLineUtf16(body, layout.encoding == ImportEncoding::kUtf16Be,
                       [&](std::u16string_view utf16) { insert(GbkFromUtf16(utf16)); });
      break;
  }
}

}  // namespace

// The list is emptied first whatever happens; no message either way.
void ImportDroppedFile(std::string_view droppedPaths) {
  UrlList::Clear();
  int position = 1;
  try {
    // Several files arrive as paths each followed by CR LF; one file as its path alone.
    for (const Text& path : SplitText(droppedPaths, "\r\n")) {
      if (!path.empty()) ImportOneFile(path, position);
    }
  } catch (...) {
    // Out of memory (a file of hundreds of millions of lines): the rows made so far stay,
    // and nothing is thrown into the drop target's caller.
  }
}
