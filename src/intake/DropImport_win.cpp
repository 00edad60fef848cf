// The file-dropped handler: every line of every dropped text file becomes a row.
#include <string>

#include "base/Text.h"
#include "base/Wide_win.h"
#include "intake/Intake.h"
#include "intake/UrlFile.h"
#include "ui/UrlList.h"

namespace {

// The rows of the dropped files go to the end of the list; the counter runs on over
// several files.
class ListRows final : public UrlRowSink {
 public:
  void Reserve(std::size_t rows, std::size_t bytes) override {
    UrlList::Reserve(static_cast<int>(rows), bytes);
  }
  void Add(std::string_view row) override { UrlList::InsertRow(position_++, row); }

 private:
  int position_ = 1;
};

}  // namespace

// The list is emptied first whatever happens; no message either way.
void ImportDroppedFile(std::string_view droppedPaths) {
  UrlList::Clear();
  ListRows rows;
  try {
    // Several files arrive as paths each followed by CR LF; one file as its path alone.
    for (const Text& path : SplitText(droppedPaths, "\r\n")) {
      if (!path.empty()) (void)ReadUrlFile(WideFromText(path), rows);
    }
  } catch (...) {
    // Out of memory (a file of hundreds of millions of lines): the rows made so far stay,
    // and nothing is thrown into the drop target's caller.
  }
}
