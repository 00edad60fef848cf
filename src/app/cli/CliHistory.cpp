// The console's lines of the push ledger.
#include "app/cli/CliHistory.h"

namespace {

// Turns ledger days and entries into tab-separated lines for the caller to end. The Chinese labels
// are u8 literals viewed as plain chars, so their bytes are UTF-8 whatever the compiler's
// execution character set.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Replaces character by character, so a CRLF leaves two spaces and the cell keeps its length.
std::string OneLine(std::string cell) {
  for (char& c : cell) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return cell;
}

}  // namespace

std::string HistoryDayLine(const LedgerDay& day) {
  return LedgerDateText(day.date) + U8(u8"\t提交成功 ") + std::to_string(day.accepted) + U8(u8"\t校验不通过 ") +
         std::to_string(day.invalid) + U8(u8"\t失败 ") + std::to_string(day.failed) + U8(u8"\t剩余额度 ") +
         (day.remain ? std::to_string(*day.remain) : std::string("-")) + "\tIndexNow " + std::to_string(day.indexNow);
}

std::string HistoryEntryLine(const LedgerEntry& entry) {
  return OneLine(entry.time) + "\t" + OneLine(entry.url) + "\t" + OneLine(entry.validation) + "\t" +
         OneLine(entry.push) + "\t" + OneLine(entry.program) + "\t" + OneLine(entry.engine);
}
