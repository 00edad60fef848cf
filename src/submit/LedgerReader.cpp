// The ledger's lines split into cells in one pass over their bytes, and counted by day
// or kept whole.
#include "submit/LedgerReader.h"

#include <array>
#include <cstring>

namespace {

// Lines of the files begun before the engine's cell have seven cells, the others eight.
constexpr std::size_t kCells = 8;
constexpr std::size_t kLeastCells = 7;
using Cells = std::array<std::string_view, kCells>;

// The cell texts a line is counted by, as the file holds them (UTF-8).
constexpr char8_t kAcceptedUtf8[] = u8"提交成功";
constexpr char8_t kAcceptedUnloggedUtf8[] = u8"提交成功，但未写入success.txt";
constexpr char8_t kInvalidUtf8[] = u8"校验不通过";
constexpr char8_t kCheckedUtf8[] = u8"校验通过，未推送";
constexpr char8_t kIndexNowSubmittedUtf8[] = u8"已提交";
constexpr char8_t kIndexNowReceivedUtf8[] = u8"已接收（待验证密钥）";
constexpr std::string_view kIndexNowEngine = "IndexNow";

std::string_view View(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Hands every whole line of bytes to line (without its CR LF or LF), joining the piece
// left from the last call in carry with the first line of this one; the bytes after
// the last LF wait in carry.
template <typename OnLine>
void FeedLines(std::string& carry, std::string_view bytes, OnLine&& line) {
  std::size_t start = 0;
  if (!carry.empty()) {
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    if (!lf) {
      carry.append(bytes);
      return;
    }
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    carry.append(bytes.substr(0, end));
    std::string_view joined = carry;
    if (!joined.empty() && joined.back() == '\r') joined.remove_suffix(1);
    line(joined);
    carry.clear();
    start = end + 1;
  }
  while (start < bytes.size()) {
    const void* lf = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    if (!lf) {
      carry.assign(bytes.substr(start));
      return;
    }
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    std::string_view text = bytes.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(text);
    start = end + 1;
  }
}

// The line's cells as written (quotes and all), the eighth empty when the line has
// seven; false unless it has at least seven.
// A quoted cell runs to its closing quote ("" inside it is a quote), commas and all.
bool SplitCells(std::string_view line, Cells& cells) {
  cells[kCells - 1] = {};
  std::size_t count = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = at;
    if (at < line.size() && line[at] == '"') {
      ++at;
      while (at < line.size()) {
        const void* quote = std::memchr(line.data() + at, '"', line.size() - at);
        if (!quote) {
          at = line.size();
          break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(quote) - line.data()) + 1;
        if (at < line.size() && line[at] == '"') {
          ++at;
          continue;
        }
        break;
      }
    }
    const void* comma = at < line.size() ? std::memchr(line.data() + at, ',', line.size() - at) : nullptr;
    const std::size_t end =
        comma ? static_cast<std::size_t>(static_cast<const char*>(comma) - line.data()) : line.size();
    if (count < kCells) cells[count] = line.substr(start, end - start);
    ++count;
    if (!comma) break;
    at = end + 1;
  }
  return count >= kLeastCells;
}

// Whether a cell as written holds exactly text, quoted or not.
bool CellIs(std::string_view cell, std::string_view text) {
  if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') return cell == text;
  cell = cell.substr(1, cell.size() - 2);
  std::size_t i = 0;
  for (const char c : text) {
    if (i >= cell.size() || cell[i] != c) return false;
    i += c == '"' && i + 1 < cell.size() && cell[i + 1] == '"' ? 2 : 1;
  }
  return i == cell.size();
}

// A cell's text: its quotes taken off and its doubled quotes made one; the mark in
// front of a text that would start a formula taken off.
std::string CellText(std::string_view cell) {
  std::string text;
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
    cell = cell.substr(1, cell.size() - 2);
    text.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
      text.push_back(cell[i]);
      if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') ++i;
    }
  } else {
    text.assign(cell);
  }
  if (text.size() >= 2 && text[0] == '\'' && std::string_view("=+-@\t\r").find(text[1]) != std::string_view::npos) {
    text.erase(0, 1);
  }
  return text;
}

// A quota left written as a whole number (its cell quoted or not); none for anything else.
std::optional<long long> CellNumber(std::string_view cell) {
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
  if (cell.empty() || cell.size() > 18) return std::nullopt;
  long long n = 0;
  for (const char c : cell) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The date a line begins with ("2027-01-02T"), or none: the header, a cut line.
std::optional<LedgerDate> LineDate(std::string_view line) {
  if (line.size() < 11 || line[10] != 'T') return std::nullopt;
  return ParseLedgerDate(line.substr(0, 10));
}

}  // namespace

LedgerTally::LedgerTally(const LedgerDate& first, int count) : firstNumber_(DayNumber(first)) {
  if (count < 0) count = 0;
  days_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) days_[static_cast<std::size_t>(i)].date = AddDays(first, i);
}

void LedgerTally::Feed(std::string_view bytes) {
  FeedLines(carry_, bytes, [this](std::string_view line) { Line(line); });
}

void LedgerTally::Line(std::string_view line) {
  if (line.size() < 11 || line[10] != 'T') return;
  // Most lines share their day with the line before.
  if (std::memcmp(lastDate_, line.data(), sizeof lastDate_) != 0) {
    std::memcpy(lastDate_, line.data(), sizeof lastDate_);
    lastIndex_ = -1;
    if (const std::optional<LedgerDate> date = LineDate(line)) {
      const long long index = DayNumber(*date) - firstNumber_;
      if (index >= 0 && index < static_cast<long long>(days_.size())) lastIndex_ = static_cast<int>(index);
    }
  }
  if (lastIndex_ < 0) return;
  Cells cells;
  if (!SplitCells(line, cells)) return;
  LedgerDay& day = days_[static_cast<std::size_t>(lastIndex_)];
  const std::string_view push = cells[3];
  if (CellIs(cells[7], kIndexNowEngine)) {
    if (CellIs(push, View(kIndexNowSubmittedUtf8)) || CellIs(push, View(kIndexNowReceivedUtf8))) ++day.indexNow;
    return;
  }
  if (CellIs(push, View(kAcceptedUtf8)) || CellIs(push, View(kAcceptedUnloggedUtf8))) {
    ++day.accepted;
  } else if (CellIs(cells[2], View(kInvalidUtf8))) {
    ++day.invalid;
  } else if (!CellIs(push, View(kCheckedUtf8))) {
    ++day.failed;
  }
  if (const std::optional<long long> remain = CellNumber(cells[5])) day.remain = remain;
}

void LedgerListing::Feed(std::string_view bytes) {
  FeedLines(carry_, bytes, [this](std::string_view line) { Line(line); });
}

void LedgerListing::Line(std::string_view line) {
  const std::optional<LedgerDate> date = LineDate(line);
  if (!date || *date < first_ || last_ < *date) return;
  Cells cells;
  if (!SplitCells(line, cells)) return;
  LedgerEntry entry;
  entry.date = *date;
  entry.time = CellText(cells[0]);
  entry.url = CellText(cells[1]);
  entry.validation = CellText(cells[2]);
  entry.push = CellText(cells[3]);
  entry.site = CellText(cells[4]);
  entry.remain = CellNumber(cells[5]);
  entry.program = CellText(cells[6]);
  entry.engine = CellText(cells[7]);
  if (entry.engine.empty()) entry.engine = "MIP";  // a line of the seven cells, or an empty eighth
  entries_.push_back(std::move(entry));
}
