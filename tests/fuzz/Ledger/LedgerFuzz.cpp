// The push ledger's reader over arbitrary month files: counting the days fed whole and
// fed a byte at a time gives the same counts, and the lines it lists for the same days
// are what it counted (each line's day in the range, classed by its cells as the count
// classes it, the day's quota left from its last line that had one, an IndexNow line in
// its own count).
#include <cstdint>
#include <string_view>
#include <vector>

#include "harness/FuzzCheck.h"
#include "submit/LedgerReader.h"

namespace {

std::string_view View(const char8_t* text) { return reinterpret_cast<const char*>(text); }

bool SameDays(const std::vector<LedgerDay>& a, const std::vector<LedgerDay>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].date != b[i].date || a[i].accepted != b[i].accepted || a[i].invalid != b[i].invalid ||
        a[i].failed != b[i].failed || a[i].remain != b[i].remain || a[i].indexNow != b[i].indexNow) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const LedgerDate first{2026, 12, 30};
  constexpr int kDays = 35;
  const LedgerDate last = AddDays(first, kDays - 1);

  LedgerTally whole(first, kDays);
  whole.Feed(file);
  LedgerTally bytes(first, kDays);
  for (std::size_t i = 0; i < file.size(); ++i) bytes.Feed(file.substr(i, 1));
  FUZZ_CHECK(SameDays(whole.days(), bytes.days()));

  LedgerListing listing(first, last);
  listing.Feed(file);
  std::vector<LedgerDay> counted(kDays);
  for (int i = 0; i < kDays; ++i) counted[static_cast<std::size_t>(i)].date = AddDays(first, i);
  for (const LedgerEntry& entry : listing.entries()) {
    FUZZ_CHECK(!(entry.date < first) && !(last < entry.date));
    FUZZ_CHECK(entry.time.size() >= 11 && entry.time.substr(0, 10) == LedgerDateText(entry.date));
    LedgerDay& day = counted[static_cast<std::size_t>(DayNumber(entry.date) - DayNumber(first))];
    // An IndexNow line counts in its own count alone, when the endpoint accepted it.
    if (entry.engine == "IndexNow") {
      if (entry.push == View(u8"已提交") || entry.push == View(u8"已接收（待验证密钥）")) ++day.indexNow;
      continue;
    }
    FUZZ_CHECK(!entry.engine.empty());
    if (entry.push == View(u8"提交成功") || entry.push == View(u8"提交成功，但未写入success.txt")) {
      ++day.accepted;
    } else if (entry.validation == View(u8"校验不通过")) {
      ++day.invalid;
    } else if (entry.push != View(u8"校验通过，未推送")) {
      ++day.failed;
    }
    if (entry.remain) day.remain = entry.remain;
  }
  FUZZ_CHECK(SameDays(whole.days(), counted));
  return 0;
}
