// The retry list of the results menu.
#include "ui/UnsuccessfulUrls.h"

namespace {

// Without a test every row counts as not done: nothing is lost from the list. A row
// without a URL has nothing to send again (and the import skips blank lines).
bool Left(const RowSucceededTest& succeeded, const ResultRow& row) {
  return !row.url.empty() && !(succeeded && succeeded(row.returned));
}

}  // namespace

std::string UnsuccessfulUrlText(std::span<const ResultRow> rows, const RowSucceededTest& succeeded) {
  std::size_t bytes = 0;
  for (const ResultRow& row : rows) bytes += row.url.size() + 2;
  std::string text;
  text.reserve(bytes);
  for (const ResultRow& row : rows) {
    if (!Left(succeeded, row)) continue;
    text.append(row.url);
    text.append("\r\n");
  }
  return text;
}

bool HasUnsuccessfulRow(std::span<const ResultRow> rows, const RowSucceededTest& succeeded) {
  for (const ResultRow& row : rows) {
    if (Left(succeeded, row)) return true;
  }
  return false;
}

std::string UrlTextOf(std::span<const ResultRow> rows, const RowTest& picked) {
  std::string text;
  if (!picked) return text;
  for (const ResultRow& row : rows) {
    if (row.url.empty() || !picked(row)) continue;
    text.append(row.url);
    text.append("\r\n");
  }
  return text;
}
