// The pure pieces behind the list's result actions: CSV quoting and the whole export
// file, the error-list tip text, the retry list and the export's default name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ErrorListText.h"
#include "ui/ExportFileName.h"
#include "ui/ResultsCsv.h"
#include "ui/UnsuccessfulUrls.h"

namespace {

// In C++20 a u8 literal is made of char8_t and does not convert to std::string, so its bytes are
// copied over one by one. The size counts bytes, not characters, and the text is UTF-8 whatever
// character set the compiler uses for plain literals.
std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// One input and the exact bytes it must become; the name only labels a failure.
struct FieldCase {
  const char* name;
  std::string field;
  std::string written;
};

// Two rules meet here and are applied separately. The ' depends on the first character alone, so "
// =1" and a field that begins with a quote get none. The outer quotes depend on a comma, quote, CR
// or LF anywhere in the field. A leading tab therefore gets only the ', while "\r=1" gets both:
// the ' goes before the CR and the quotes go around the two.
TEST(ResultsCsv, FieldsAreQuotedOnlyWhenTheyMustBeAndNoneStartsAFormula) {
  const FieldCase cases[] = {
      {"plain", "http://a/1", "http://a/1"},
      {"empty", "", ""},
      {"Chinese", U8(u8"校验通过"), U8(u8"校验通过")},
      {"spaces kept", " a b ", " a b "},
      {"comma", "a,b", "\"a,b\""},
      {"quote doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"only a quote", "\"", "\"\"\"\""},
      {"CR", "a\rb", "\"a\rb\""},
      {"LF", "a\nb", "\"a\nb\""},
      {"CR LF and a comma", "[{\"message\":\"x,y\"}]\r\n", "\"[{\"\"message\"\":\"\"x,y\"\"}]\r\n\""},
      // A cell that a spreadsheet would run as a formula gets a ' in front, inside the quotes.
      {"leading =", "=1+1", "'=1+1"},
      {"leading +", "+1", "'+1"},
      {"leading -", "-1", "'-1"},
      {"leading @", "@SUM(A1)", "'@SUM(A1)"},
      {"leading tab", "\t=1", "'\t=1"},
      {"leading CR", "\r=1", "\"'\r=1\""},
      {"only =", "=", "'="},
      {"leading = with a comma and quotes", "=HYPERLINK(\"http://x/\",\"y\")",
       "\"'=HYPERLINK(\"\"http://x/\"\",\"\"y\"\")\""},
      {"leading quote then =", "\"=1\"", "\"\"\"=1\"\"\""},
      {"minus inside", "http://a/x-y?-1", "http://a/x-y?-1"},
      {"= inside", "http://a/?x=1&y=2", "http://a/?x=1&y=2"},
      {"leading space then =", " =1", " =1"},
      {"URL", "https://example.com/news/1.html", "https://example.com/news/1.html"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer starts non-empty so that a function that overwrites it, instead of appending,
    // fails in every case, the empty field included.
    std::string out = "<";
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, "<" + c.written);
  }
}

TEST(ResultsCsv, WholeFileHasMarkHeaderRowsAndCrLf) {
  // The rows give three cells and leave the fourth empty. Between them they cover empty cells, a
  // comma, a line break and formula starts in different columns.
  const std::vector<ResultRow> rows = {
      {"http://a/1", "", ""},
      {"http://a/2", "[{\"message\":\"x\"}]", "bad,answer"},
      {"http://a/3", "ok", "line1\nline2"},
      {"=HYPERLINK(\"http://x/\",\"y\")", "-", "@x,1"},
  };
  // The conversion is the caller's; here a marker shows every cell went through it.
  const AppendUtf8Function mark = [](std::string& out, std::string_view text) {
    out.append(text);
    // Empty text gets no marker, so an empty cell still shows as nothing between its commas.
    if (!text.empty()) out.push_back('~');
  };
  // The file starts with the UTF-8 byte order mark. The header carries no ~, so it does not pass
  // through the conversion. In quoted cells the single ~ stands before the closing quote, so the
  // cell's text is converted but the quotes around it are not. The LF inside a cell stays bare
  // although each row ends with CR LF.
  const std::string expected = "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据") +
                               "\r\n"
                               "http://a/1~,,\r\n"
                               "http://a/2~,\"[{\"\"message\"\":\"\"x\"\"}]~\",\"bad,answer~\"\r\n"
                               "http://a/3~,ok~,\"line1\nline2~\"\r\n"
                               "\"'=HYPERLINK(\"\"http://x/\"\",\"\"y\"\")~\",'-~,\"'@x,1~\"\r\n";
  EXPECT_EQ(ResultsCsv(rows, mark), expected);
  // With no rows the mark and the header line are still written.
  EXPECT_EQ(ResultsCsv({}, mark), "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据") + "\r\n");
}

// With IndexNow's column shown the export has a fourth column; without, the file is the
// three columns' whatever the rows hold in the fourth.
TEST(ResultsCsv, TheIndexNowColumnIsWrittenWhenItIsShown) {
  const std::vector<ResultRow> rows = {
      {"http://a/1", "ok", "done", "已提交"},
      {"http://a/2", "", "", ""},
      {"http://a/3", "ok", "done", "HTTP 403, key\"bad\""},
  };
  const AppendUtf8Function same = [](std::string& out, std::string_view text) { out.append(text); };
  // A row with only a URL keeps a comma for each of its three empty cells. The last cell ends in
  // three quotes: two are the doubled inner quote, the third closes the field.
  EXPECT_EQ(ResultsCsv(rows, same, true), "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据,IndexNow") +
                                              "\r\n"
                                              "http://a/1,ok,done,已提交\r\n"
                                              "http://a/2,,,\r\n"
                                              "http://a/3,ok,done,\"HTTP 403, key\"\"bad\"\"\"\r\n");
  // A hidden column leaves no trailing comma either: the third row ends right after "done".
  EXPECT_EQ(ResultsCsv(rows, same, false), "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据") +
                                               "\r\n"
                                               "http://a/1,ok,done\r\n"
                                               "http://a/2,,\r\n"
                                               "http://a/3,ok,done\r\n");
  EXPECT_EQ(ResultsCsv({}, same, true), "\xEF\xBB\xBF" + U8(u8"URL地址,校验结果,返回数据,IndexNow") + "\r\n");
}

// No value means the text is not an error list, which differs from a list whose messages are
// empty.
struct ErrorListCase {
  const char* name;
  std::string text;
  std::optional<std::string> messages;
};

// The answer is all or nothing: one element without a text message, or anything but white space
// after the list, gives no value at all. CR LF stands between messages and not after the last one;
// a line break inside a message is kept as it is.
TEST(ErrorListText, MessagesOnePerLineOnlyForAnErrorList) {
  const ErrorListCase cases[] = {
      {"two errors with other members",
       U8(u8R"([{"code":"07","line":1,"message":"强制性标签缺失"},{"message":"mip-img 不能用于 <img>","col":4}])"),
       U8(u8"强制性标签缺失\r\nmip-img 不能用于 <img>")},
      {"escapes decoded", R"([{"message":"a \"b\" \u4e2d\n"}])", U8(u8"a \"b\" 中\n")},
      {"spaces around the JSON", " \r\n[ {\"message\" : \"x\"} ]\r\n", "x"},
      {"empty list", "[]", std::nullopt},
      {"status text", U8(u8"校验通过"), std::nullopt},
      {"a failure text", "707", std::nullopt},
      {"an object, not a list", R"({"message":"x"})", std::nullopt},
      {"element without message", R"([{"message":"x"},{"code":1}])", std::nullopt},
      {"message not a text", R"([{"message":7}])", std::nullopt},
      {"element not an object", R"(["x"])", std::nullopt},
      {"cut JSON", R"([{"message":"x"})", std::nullopt},
      {"JSON then more", R"([{"message":"x"}] tail)", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const ErrorListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional equals only another empty one, so returning "" for "[]" would fail here.
    EXPECT_EQ(ErrorListMessages(c.text), c.messages);
  }
}

TEST(UnsuccessfulUrls, RowsNotDoneInListOrderEachEndedByCrLf) {
  // The last row's "done " has a trailing space, so it counts as not done only if the returned
  // text reaches the test untrimmed.
  const std::vector<ResultRow> rows = {
      {"http://a/1", "", "done"}, {"http://a/2", "", ""}, {"http://a/3", "x", "bad"},
      {"http://a/4", "", "dup"},  {"", "", "bad"},        {"http://a/5", "", "done "},
  };
  // The decision rests on the returned text alone; the validation cell plays no part.
  const RowSucceededTest succeeded = [](std::string_view returned) { return returned == "done" || returned == "dup"; };
  // The row without a URL has nothing to send again.
  EXPECT_EQ(UnsuccessfulUrlText(rows, succeeded), "http://a/2\r\nhttp://a/3\r\nhttp://a/5\r\n");
  EXPECT_TRUE(HasUnsuccessfulRow(rows, succeeded));

  const std::vector<ResultRow> allDone = {{"http://a/1", "", "done"}, {"http://a/4", "", "dup"}};
  // With nothing left the text is empty, without even a line end.
  EXPECT_EQ(UnsuccessfulUrlText(allDone, succeeded), "");
  EXPECT_FALSE(HasUnsuccessfulRow(allDone, succeeded));
  EXPECT_FALSE(HasUnsuccessfulRow({}, succeeded));
  // A row that is not done but has no URL does not count, which keeps this answer in step with the
  // text, where such a row adds no line.
  EXPECT_FALSE(HasUnsuccessfulRow(std::vector<ResultRow>{{"", "", ""}}, succeeded));
  // Without a test nothing counts as done.
  EXPECT_EQ(UnsuccessfulUrlText(allDone, nullptr), "http://a/1\r\nhttp://a/4\r\n");
}

// The values are year, month, day, hour and minute. Month 3, day 7 and 9:05 become 20260307-0905,
// so the name has the same length at any time.
TEST(ExportFileName, DateAndMinuteWithLeadingZeros) {
  EXPECT_EQ(DefaultExportFileName({2026, 3, 7, 9, 5}), "quenlo-结果-20260307-0905.csv");
  EXPECT_EQ(DefaultExportFileName({2026, 12, 31, 23, 59}), "quenlo-结果-20261231-2359.csv");
}

}  // namespace
