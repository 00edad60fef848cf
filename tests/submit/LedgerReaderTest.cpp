// Reading the push ledger back from a month file's bytes: each day's counts and quota
// left, the lines of some days, whatever pieces the bytes come in; the header, a line
// cut at the file's end and a line of too few cells are no lines. And the calendar the
// reader walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "submit/LedgerDate.h"
#include "submit/LedgerLine.h"
#include "submit/LedgerReader.h"

namespace {

std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// A line as the writer makes them: time, URL, validation, push, site, remain, program.
std::string Line(const std::string& time, const std::string& url, std::u8string_view validation,
                 std::u8string_view push, const std::string& remain = "", std::u8string_view program = u8"窗口") {
  return time + "," + url + "," + U8(validation) + "," + U8(push) + ",push.test?site=a," + remain + "," + U8(program) +
         "\r\n";
}

// Three days of January and one of December, as two programs wrote them.
std::string JanuaryFile() {
  return std::string(LedgerFileStart()) +
         Line("2026-12-31T23:59:59+08:00", "http://a/dec", u8"校验通过", u8"提交成功", "50") +
         Line("2027-01-01T00:00:00+08:00", "http://a/1", u8"校验通过", u8"提交成功", "99") +
         Line("2027-01-01T08:00:00+08:00", "http://a/2", u8"校验通过", u8"提交成功，但未写入success.txt", "98",
              u8"quenlo-cli") +
         Line("2027-01-01T09:00:00+08:00", "http://a/3", u8"校验不通过", u8"校验不通过") +
         Line("2027-01-01T10:00:00+08:00", "http://a/4", u8"校验失败", u8"校验失败") +
         Line("2027-01-01T11:00:00+08:00", "\"http://a/5,\"\"x\"\"\"", u8"校验通过", u8"今日提交额度干净了") +
         Line("2027-01-01T12:00:00+08:00", "http://a/6", u8"校验通过", u8"校验通过，未推送") +
         Line("2027-01-01T13:00:00+08:00", "http://a/7", u8"校验通过", u8"\"{\"\"success\"\":0}\"") +
         // The day's quota left is its latest line's that had one.
         Line("2027-01-01T14:00:00+08:00", "http://a/8", u8"校验通过", u8"\"提交成功\"", "97") +
         Line("2027-01-01T15:00:00+08:00", "http://a/9", u8"校验通过", u8"712 服务器未响应!") +
         // Not lines: too few cells, no date, a header written twice by hand.
         "2027-01-01T16:00:00+08:00,http://a/torn,校验通过\r\n" + "garbage\r\n" +
         std::string(LedgerFileStart()).substr(3) +
         Line("2027-01-03T09:00:00+08:00", "http://a/10", u8"校验通过", u8"提交成功", "\"5\"") +
         // Cut at the file's end: no line.
         "2027-01-03T10:00:00+08:00,http://a/11,";
}

void ExpectDay(const LedgerDay& day, LedgerDate date, int accepted, int invalid, int failed,
               std::optional<long long> remain) {
  SCOPED_TRACE(LedgerDateText(date));
  EXPECT_EQ(day.date, date);
  EXPECT_EQ(day.accepted, accepted);
  EXPECT_EQ(day.invalid, invalid);
  EXPECT_EQ(day.failed, failed);
  EXPECT_EQ(day.remain, remain);
}

TEST(LedgerTally, CountsEachDayOfTheRangeAndNothingOutsideIt) {
  LedgerTally tally({2027, 1, 1}, 4);
  tally.Feed(JanuaryFile());
  tally.EndOfFile();
  const std::vector<LedgerDay>& days = tally.days();
  ASSERT_EQ(days.size(), 4u);
  ExpectDay(days[0], {2027, 1, 1}, 3, 1, 4, 97);
  ExpectDay(days[1], {2027, 1, 2}, 0, 0, 0, std::nullopt);
  ExpectDay(days[2], {2027, 1, 3}, 1, 0, 0, 5);
  ExpectDay(days[3], {2027, 1, 4}, 0, 0, 0, std::nullopt);
}

TEST(LedgerTally, AnyPiecesGiveTheSameCounts) {
  const std::string file = JanuaryFile();
  LedgerTally whole({2026, 12, 31}, 3);
  whole.Feed(file);
  for (std::size_t piece = 1; piece <= 40; ++piece) {
    SCOPED_TRACE(piece);
    LedgerTally tally({2026, 12, 31}, 3);
    for (std::size_t at = 0; at < file.size(); at += piece) tally.Feed(std::string_view(file).substr(at, piece));
    ASSERT_EQ(tally.days().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      ExpectDay(tally.days()[i], whole.days()[i].date, whole.days()[i].accepted, whole.days()[i].invalid,
                whole.days()[i].failed, whole.days()[i].remain);
    }
  }
  ExpectDay(whole.days()[0], {2026, 12, 31}, 1, 0, 0, 50);
}

TEST(LedgerTally, ALineCutAtOneFilesEndIsNotJoinedToTheNext) {
  LedgerTally tally({2027, 1, 3}, 1);
  tally.Feed(JanuaryFile());
  tally.EndOfFile();
  tally.Feed(Line("2027-01-03T11:00:00+08:00", "http://a/12", u8"校验通过", u8"提交成功"));
  EXPECT_EQ(tally.days()[0].accepted, 2);
}

// A month file begun by the seven-cell header takes the eight-cell lines appended to it
// later: both kinds are read, the old ones as MIP's, and an IndexNow line counts only in
// its own count (an accepted one), whatever its words, never as a push or a failure.
TEST(LedgerTally, ReadsSevenAndEightCellLinesAndCountsIndexNowApart) {
  const auto withEngine = [](std::string line, std::string_view engine) {
    return line.substr(0, line.size() - 2) + "," + std::string(engine) + "\r\n";
  };
  const std::string file =
      "\xEF\xBB\xBF" + U8(u8"时间,网址,校验结果,推送结果,站点,剩余额度,程序\r\n") +
      Line("2027-01-01T09:00:00+08:00", "http://a/1", u8"校验通过", u8"提交成功", "99") +
      withEngine(Line("2027-01-01T10:00:00+08:00", "http://a/2", u8"校验通过", u8"提交成功", "98"), "MIP") +
      withEngine(Line("2027-01-01T10:00:01+08:00", "http://a/1", u8"校验通过", u8"已提交"), "IndexNow") +
      withEngine(Line("2027-01-01T10:00:01+08:00", "http://a/2", u8"", u8"已接收（待验证密钥）"), "IndexNow") +
      withEngine(Line("2027-01-01T10:00:02+08:00", "http://a/3", u8"校验通过", u8"IndexNow 拒绝：密钥无效 (403)"),
                 "IndexNow") +
      withEngine(Line("2027-01-01T11:00:00+08:00", "http://a/4", u8"校验不通过", u8"校验不通过"), "MIP");
  LedgerTally tally({2027, 1, 1}, 1);
  tally.Feed(file);
  ExpectDay(tally.days()[0], {2027, 1, 1}, 2, 1, 0, 98);
  EXPECT_EQ(tally.days()[0].indexNow, 2);

  LedgerListing listing({2027, 1, 1}, {2027, 1, 1});
  listing.Feed(file);
  ASSERT_EQ(listing.entries().size(), 6u);
  const char* engines[] = {"MIP", "MIP", "IndexNow", "IndexNow", "IndexNow", "MIP"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(listing.entries()[i].engine, engines[i]) << i;
  EXPECT_EQ(listing.entries()[2].push, U8(u8"已提交"));
}

TEST(LedgerListing, GivesTheLinesOfTheDaysAskedForAsWritten) {
  LedgerListing listing({2027, 1, 1}, {2027, 1, 2});
  listing.Feed(JanuaryFile());
  const std::vector<LedgerEntry>& entries = listing.entries();
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries[0].time, "2027-01-01T00:00:00+08:00");
  EXPECT_EQ(entries[0].url, "http://a/1");
  EXPECT_EQ(entries[0].validation, U8(u8"校验通过"));
  EXPECT_EQ(entries[0].push, U8(u8"提交成功"));
  EXPECT_EQ(entries[0].site, "push.test?site=a");
  EXPECT_EQ(entries[0].remain, 99);
  EXPECT_EQ(entries[0].program, U8(u8"窗口"));
  EXPECT_EQ(entries[1].program, "quenlo-cli");
  EXPECT_EQ(entries[4].url, "http://a/5,\"x\"");
  EXPECT_EQ(entries[6].push, "{\"success\":0}");
  EXPECT_EQ(entries[7].push, U8(u8"提交成功"));
  EXPECT_EQ(entries[8].url, "http://a/9");
  for (const LedgerEntry& entry : entries) EXPECT_EQ(entry.date, (LedgerDate{2027, 1, 1}));
}

TEST(LedgerListing, TheInertMarkIsTakenOffAgain) {
  std::string out;
  const std::string_view cells[] = {"2027-01-01T00:00:00+08:00", "=1+1", "-", "@x,1", "", "", "+"};
  AppendCsvRow(out, cells);
  LedgerListing listing({2027, 1, 1}, {2027, 1, 1});
  listing.Feed(out);
  ASSERT_EQ(listing.entries().size(), 1u);
  EXPECT_EQ(listing.entries()[0].url, "=1+1");
  EXPECT_EQ(listing.entries()[0].validation, "-");
  EXPECT_EQ(listing.entries()[0].push, "@x,1");
  EXPECT_EQ(listing.entries()[0].program, "+");
}

struct DateCase {
  LedgerDate date;
  long long number;
};

TEST(LedgerDate, DayNumbersAndBack) {
  const DateCase cases[] = {
      {{1970, 1, 1}, 0},       {{1969, 12, 31}, -1},    {{2000, 2, 29}, 11016},  {{2000, 3, 1}, 11017},
      {{2027, 1, 1}, 20819},   {{2026, 12, 31}, 20818}, {{2028, 2, 29}, 21243},  {{2028, 3, 1}, 21244},
      {{2100, 3, 1}, 47541},   {{1, 1, 1}, -719162},    {{9999, 12, 31}, 2932896},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(DayNumber(c.date), c.number) << LedgerDateText(c.date);
    EXPECT_EQ(DateOfDayNumber(c.number), c.date) << c.number;
  }
  // Every day from 1600 to 2400 follows the one before.
  LedgerDate date{1600, 1, 1};
  for (long long n = DayNumber(date); n < DayNumber({2400, 12, 31}); ++n) {
    const LedgerDate next = AddDays(date, 1);
    ASSERT_TRUE(IsRealDate(next));
    ASSERT_TRUE(date < next);
    ASSERT_EQ(DayNumber(next), n + 1);
    date = next;
  }
}

TEST(LedgerDate, OnlyARealDayInItsOneFormParses) {
  EXPECT_EQ(ParseLedgerDate("2027-01-02"), (LedgerDate{2027, 1, 2}));
  EXPECT_EQ(ParseLedgerDate("2028-02-29"), (LedgerDate{2028, 2, 29}));
  for (const char* bad : {"2027-02-29", "2100-02-29", "2027-13-01", "2027-00-10", "2027-01-00", "2027-04-31",
                          "2027-1-02", "2027/01/02", " 2027-01-02", "2027-01-02 ", "0000-01-01", "abcd-ef-gh", ""}) {
    EXPECT_FALSE(ParseLedgerDate(bad)) << bad;
  }
  EXPECT_EQ(LedgerMonthFileName(2027, 1), "2027-01.csv");
  EXPECT_EQ(AddDays({2027, 1, 15}, -29), (LedgerDate{2026, 12, 17}));
}

}  // namespace
