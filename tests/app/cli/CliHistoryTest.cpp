// The lines quenlo-cli --history prints from the push ledger's days and lines.
#include <gtest/gtest.h>

#include "app/cli/CliHistory.h"

namespace {

// Fills ledger records by hand and compares the tab-separated line made from each with a UTF-8
// literal. A day gives its date and labelled counts, an entry gives six bare fields. No ledger is
// read, so the tests depend on the formatting alone.
std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

TEST(CliHistory, ADayLineHasItsCountsAndTheQuotaLeftOrADash) {
  LedgerDay day;
  day.date = {2027, 1, 2};
  day.accepted = 120;
  day.invalid = 3;
  day.failed = 0;
  day.remain = 9880;
  day.indexNow = 7;
  EXPECT_EQ(HistoryDayLine(day), U8(u8"2027-01-02\t提交成功 120\t校验不通过 3\t失败 0\t剩余额度 9880\tIndexNow 7"));
  // An unset quota prints as a dash, while a quota of 0, in the next case, prints as 0, so unknown
  // and used up stay apart.
  day.remain.reset();
  EXPECT_EQ(HistoryDayLine(day), U8(u8"2027-01-02\t提交成功 120\t校验不通过 3\t失败 0\t剩余额度 -\tIndexNow 7"));
  EXPECT_EQ(HistoryDayLine(LedgerDay{{2026, 12, 31}, 0, 0, 0, 0, 0}),
            U8(u8"2026-12-31\t提交成功 0\t校验不通过 0\t失败 0\t剩余额度 0\tIndexNow 0"));
}

TEST(CliHistory, AnEntryLineIsOneLineOfSixFields) {
  LedgerEntry entry;
  entry.time = "2027-01-02T22:10:05+08:00";
  entry.url = U8(u8"https://www.example.com/新闻,1.html");
  entry.validation = U8(u8"校验通过");
  // The tab, the \r and the \n each become one space, so two spaces stand between y and z.
  entry.push = "{\"a\":\"x\ty\r\nz\"}";
  // The site and the remaining quota are filled in too, but have no place in the expected line.
  entry.site = "push.test?site=a";
  entry.remain = 5;
  entry.program = "quenlo-cli";
  entry.engine = "MIP";
  EXPECT_EQ(HistoryEntryLine(entry), U8(u8"2027-01-02T22:10:05+08:00\thttps://www.example.com/新闻,1.html\t校验通过\t"
                                        u8"{\"a\":\"x y  z\"}\tquenlo-cli\tMIP"));
  entry.push = U8(u8"已提交");
  entry.engine = "IndexNow";
  EXPECT_EQ(HistoryEntryLine(entry), U8(u8"2027-01-02T22:10:05+08:00\thttps://www.example.com/新闻,1.html\t校验通过\t"
                                        u8"已提交\tquenlo-cli\tIndexNow"));
}

}  // namespace
