// quenlo-cli against the real peers: every status line, the summary and the exit code;
// a second run; the quota; checking only; bad arguments and unreadable sources; UTF-8
// output; Ctrl+C mid-batch; and the window and the console program on one folder at
// once. After each run, success.txt holds exactly what the push endpoint accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "ConsoleRun.h"
#include "PeersClient.h"
#include "ProgramDriver.h"
#include "base/Encoding.h"
#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"
#include "intake/SitemapFetchDocument.h"
#include "submit/LedgerClock.h"
#include "submit/LedgerReader.h"

namespace {

using e2e::ConsoleResult;
using e2e::kEndpointW;
using e2e::kSiteRoot;
using e2e::RunConsole;

// A u8 literal is UTF-8 whatever character set the compiler uses for plain strings, and the bytes
// are copied unchanged, so the result compares byte for byte with the program's output.
std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }
std::string Site(const std::string& path) { return std::string(kSiteRoot) + path; }

// The first call measures and the second fills. The length is passed explicitly, so no terminator
// is counted: the three bytes of one Chinese character give a string of length 1, and empty input
// gives an empty string.
std::wstring WideUtf8(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Splits at CRLF only, so a lone LF stays inside its line. A CRLF at the end adds no empty line,
// but text after the last CRLF counts as a line: "a\r\n\r\nb" gives "a", "" and "b". A check that
// the last line is whole must therefore look at the raw text, as ExpectLogIsWhatWasAccepted does.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // With no CRLF left, end is the text's size, so this goes past it and ends the loop.
    start = end + 2;
  }
  return lines;
}

// A row's whole line, its fourth field (IndexNow's) empty; and the start of one.
std::string Row(const std::string& status, const std::string& url, const std::string& detail) {
  return status + "\t" + url + "\t" + detail + "\t";
}
std::string RowStart(const std::string& status, const std::string& url, const std::string& detail) {
  return status + "\t" + url + "\t" + detail;
}

std::string Summary(int pushed, int repeated, int invalid, int failed, int notSent) {
  return U8(u8"批量提交结束：提交成功 ") + std::to_string(pushed) + U8(u8" 条，重复提交 ") + std::to_string(repeated) +
         U8(u8" 条，校验不通过 ") + std::to_string(invalid) + U8(u8" 条，失败 ") + std::to_string(failed) +
         U8(u8" 条，未提交 ") + std::to_string(notSent) + U8(u8" 条");
}
// What every summary ends with: the push ledger's count of the folder's accepted rows today.
std::string Today(int accepted) { return U8(u8"，今日共提交成功 ") + std::to_string(accepted) + U8(u8" 条"); }

// Each test starts with reset peers and its own folder, so the log and the settings are only what
// the test writes. The peers are not reset again inside a test: counts and accepted URLs add up
// over all the runs it makes.
class ConsoleE2e : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peers_.Reset()) << "the test peers do not answer"; }

  // The ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test as well.
  void Publish(const std::string& name, const std::vector<std::string>& rows) {
    ASSERT_TRUE(peers_.PutSitemap(name, e2e::SitemapOf(rows)));
  }
  static std::wstring SitemapAt(const std::string& name) { return WideUtf8(Site("/sitemap/" + name)); }

  // The usual command line over the folder; more arguments after.
  std::vector<std::wstring> Args(const std::string& sitemap, std::vector<std::wstring> more = {}) {
    // --quiet keeps the progress line out of the run. Tests that compare standard error whole, or
    // need the progress line, build their own arguments instead.
    std::vector<std::wstring> args = {L"--dir", dir_.path(), L"--sitemap", SitemapAt(sitemap),
                                      L"--endpoint", kEndpointW, L"--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  std::string Log() { return testsupport::ReadBytes(dir_.File(L"success.txt")); }

  // The log holds the lines it held before and then, as whole lines, exactly the URLs the
  // endpoint accepted (rows on several workers are accepted in any order).
  void ExpectLogIsWhatWasAccepted(const std::string& before = "") {
    const std::string log = Log();
    // This must stay fatal and come first: on a log shorter than the old text, the substr below
    // would start past the end and throw.
    ASSERT_EQ(log.substr(0, before.size()), before);
    const std::vector<std::string> added = Lines(log.substr(before.size()));
    const std::vector<std::string> accepted = Lines(peers_.Accepted());
    // Multisets ignore the order but keep the copies, so a URL accepted once and logged twice
    // fails here, which plain sets would let through.
    EXPECT_EQ(std::multiset<std::string>(added.begin(), added.end()),
              std::multiset<std::string>(accepted.begin(), accepted.end()));
    // Lines() accepts an unfinished last line, so the line end of the last addition is checked on
    // the raw bytes.
    EXPECT_TRUE(log.size() == before.size() || log.substr(log.size() - 2) == "\r\n");
  }

  e2e::PeersClient peers_;
  // The folder's name is Chinese, so every run with it also passes a path outside ASCII on the
  // command line.
  testsupport::TempDir dir_{L"控制台"};
};

TEST_F(ConsoleE2e, MixedSitemapGivesEachRowItsLineThenTheSummaryAndExitOne) {
  const std::string logged = Site("/old/3.html");
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), logged + "\r\n"));
  const std::string chinese = U8(u8"http://site.quenlo.test:18201/新闻/页面.html");
  ASSERT_NO_FATAL_FAILURE(Publish("mixed", {Site("/news/1.html"), Site("/invalid/2.html"), logged,
                                            "http://SITE.quenlo.test:18201/case.html", chinese}));
  const ConsoleResult run = RunConsole(Args("mixed", {L"--threads", L"4"}));
  EXPECT_EQ(run.exitCode, 1u) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[0], Row("pushed", Site("/news/1.html"), U8(u8"提交成功")));
  EXPECT_EQ(lines[1].rfind(RowStart("invalid", Site("/invalid/2.html"), U8(u8"校验不通过 [{\"message\":\"标签 'html'")), 0),
            0u)
      << lines[1];
  EXPECT_EQ(lines[2], Row("repeated", logged, U8(u8"重复提交")));
  // The endpoint's answer as it came (its remain depends on which row went first).
  EXPECT_EQ(lines[3].rfind(RowStart("failed", "http://SITE.quenlo.test:18201/case.html", "{\"success\":0,\"remain\":"), 0),
            0u)
      << lines[3];
  EXPECT_EQ(lines[4], Row("pushed", chinese, U8(u8"提交成功")));
  EXPECT_EQ(lines[5], Summary(2, 1, 1, 1, 0) + Today(2));
  ExpectLogIsWhatWasAccepted(logged + "\r\n");
  EXPECT_EQ(peers_.Counts().accepted, 2);
}

TEST_F(ConsoleE2e, ASecondRunPushesNothingAndExitsZero) {
  ASSERT_NO_FATAL_FAILURE(Publish("nightly", {Site("/n/1.html"), Site("/n/2.html"), Site("/n/3.html")}));
  const ConsoleResult first = RunConsole(Args("nightly"));
  EXPECT_EQ(first.exitCode, 0u) << first.err;
  EXPECT_EQ(Lines(first.out).back(), Summary(3, 0, 0, 0, 0) + Today(3));
  const e2e::PeerCounts after = peers_.Counts();
  EXPECT_EQ(after.accepted, 3);

  const ConsoleResult second = RunConsole(Args("nightly"));
  EXPECT_EQ(second.exitCode, 0u) << second.err;
  const std::vector<std::string> lines = Lines(second.out);
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i], Row("repeated", Site("/n/" + std::to_string(i + 1) + ".html"), U8(u8"重复提交")));
  EXPECT_EQ(lines[3], Summary(0, 3, 0, 0, 0) + Today(3));
  const e2e::PeerCounts again = peers_.Counts();
  EXPECT_EQ(again.validator, after.validator);
  EXPECT_EQ(again.push, after.push);
  ExpectLogIsWhatWasAccepted();
}

// A line break or an end-of-file byte inside a location, written as a reference or as
// it is, stays inside the one row: the push carries one line, success.txt takes one
// whole line, and the next run finds it there.
TEST_F(ConsoleE2e, ALineBreakInsideALocationStaysOneLineInTheLogAndThePush) {
  const std::string doc = "<urlset><url><loc>" + Site("/split/1.html") + "&#13;&#10;/2.html</loc></url>" +
                          "<url><loc>" + Site("/split/3.html") + "\r\n/4.html</loc></url>" + "<url><loc>" +
                          Site("/split/&#26;5.html") + "</loc></url></urlset>";
  ASSERT_TRUE(peers_.PutSitemap("split", doc));
  const std::vector<std::string> rows = {Site("/split/1.html%0D%0A/2.html"), Site("/split/3.html%0D%0A/4.html"),
                                         Site("/split/%1A5.html")};
  const ConsoleResult first = RunConsole(Args("split"));
  EXPECT_EQ(first.exitCode, 0u) << first.err;
  std::vector<std::string> lines = Lines(first.out);
  ASSERT_EQ(lines.size(), 4u) << first.out;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i], Row("pushed", rows[i], U8(u8"提交成功")));
  for (const std::string& accepted : Lines(peers_.Accepted())) {
    EXPECT_EQ(accepted.find_first_of("\r\n\x1A"), std::string::npos) << accepted;
  }
  ExpectLogIsWhatWasAccepted();
  EXPECT_EQ(Lines(Log()).size(), 3u);

  const ConsoleResult second = RunConsole(Args("split"));
  EXPECT_EQ(second.exitCode, 0u) << second.err;
  lines = Lines(second.out);
  ASSERT_EQ(lines.size(), 4u) << second.out;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i], Row("repeated", rows[i], U8(u8"重复提交")));
  EXPECT_EQ(peers_.Counts().accepted, 3);
}

// A token the endpoint refuses ends the run at the first answer: the rows not started
// are skipped, the refusal and the counts close the output, and the exit code is 3.
TEST_F(ConsoleE2e, ARefusedTokenEndsTheRunAndExitsThree) {
  std::vector<std::string> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(Site(std::string("/refused/").append(std::to_string(i)).append(".html")));
  ASSERT_NO_FATAL_FAILURE(Publish("refused", rows));
  const ConsoleResult run = RunConsole({L"--dir", dir_.path(), L"--sitemap", SitemapAt("refused"), L"--endpoint",
                                        L"http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=x",
                                        L"--threads", L"1", L"--quiet"});
  EXPECT_EQ(run.exitCode, 3u) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 22u) << run.out;
  const std::string answer = "{\"error\":401,\"message\":\"token is not valid\"}";
  EXPECT_EQ(lines[0], Row("failed", rows[0], answer));
  for (int i = 1; i < 20; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], Row("skipped", rows[static_cast<std::size_t>(i)], U8(u8"未提交")));
  EXPECT_EQ(lines[20], U8(u8"接口拒绝了本站点或 token，已停止：") + answer);
  EXPECT_EQ(lines[21], Summary(0, 0, 0, 1, 19) + Today(0));
  EXPECT_EQ(peers_.Counts().push, 1);
}

TEST_F(ConsoleE2e, QuotaMidListSkipsTheRestAndExitsTwo) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"quota\":2}}"));
  std::vector<std::string> rows;
  for (int i = 1; i <= 5; ++i) rows.push_back(Site("/q/" + std::to_string(i) + ".html"));
  ASSERT_NO_FATAL_FAILURE(Publish("quota", rows));
  const ConsoleResult run = RunConsole(Args("quota", {L"--threads", L"1"}));
  EXPECT_EQ(run.exitCode, 2u) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[0], Row("pushed", rows[0], U8(u8"提交成功")));
  EXPECT_EQ(lines[1], Row("pushed", rows[1], U8(u8"提交成功")));
  for (int i = 2; i < 5; ++i) EXPECT_EQ(lines[i], Row("skipped", rows[i], U8(u8"今日提交额度干净了"))) << i;
  EXPECT_EQ(lines[5], Summary(2, 0, 0, 0, 3) + Today(2));
  // Nothing was validated or pushed after the quota answer.
  EXPECT_EQ(peers_.Counts().push, 3);
  EXPECT_EQ(peers_.Counts().validator, 3);
  ExpectLogIsWhatWasAccepted();
}

// The endpoint tells the quota left with each accepted push: the summary line ends with
// the last one told; a push that leaves none ends the run as the quota answer does.
TEST_F(ConsoleE2e, TheQuotaLeftEndsTheSummary) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"sendRemain\":true,\"quota\":1000}}"));
  ASSERT_NO_FATAL_FAILURE(Publish("remain", {Site("/r/1.html"), Site("/r/2.html")}));
  const ConsoleResult run = RunConsole(Args("remain"));
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[2], Summary(2, 0, 0, 0, 0) + U8(u8"，今日剩余额度 998 条") + Today(2));

  ASSERT_TRUE(peers_.Configure("{\"push\":{\"quota\":1}}"));
  const std::vector<std::string> rows = {Site("/r/3.html"), Site("/r/4.html"), Site("/r/5.html")};
  ASSERT_NO_FATAL_FAILURE(Publish("last", rows));
  const ConsoleResult last = RunConsole(Args("last", {L"--threads", L"1"}));
  EXPECT_EQ(last.exitCode, 2u) << last.err;
  lines = Lines(last.out);
  ASSERT_EQ(lines.size(), 4u) << last.out;
  EXPECT_EQ(lines[0], Row("pushed", rows[0], U8(u8"提交成功")));
  EXPECT_EQ(lines[1], Row("skipped", rows[1], U8(u8"今日提交额度干净了")));
  EXPECT_EQ(lines[2], Row("skipped", rows[2], U8(u8"今日提交额度干净了")));
  EXPECT_EQ(lines[3], Summary(1, 0, 0, 0, 2) + U8(u8"，今日剩余额度 0 条") + Today(3));
  // Two in the first run, one in the second: nothing was validated or pushed after the
  // push that left none.
  EXPECT_EQ(peers_.Counts().push, 3);
  EXPECT_EQ(peers_.Counts().validator, 3);
  ExpectLogIsWhatWasAccepted();
}

// The same cause text as the window's fetch error shows for the address.
std::string WindowsCause(const std::wstring& address) {
  Text failure;
  (void)FetchDocument(GbkFromUtf16(address), &failure);
  return testsupport::Utf8(failure);
}

// A site's address: its sitemaps from robots.txt (the intake tests' sitemap server),
// named on standard error after the count, the skipped child too; its pages were not
// submitted, so the run exits 1. An index none of whose children could be read tells
// the same over no rows and exits 4, as a sitemap that could not be read does.
TEST_F(ConsoleE2e, ASiteAddressNamesItsSitemapsAndAnIndexWithNoChildReadExitsFour) {
  const ConsoleResult run = RunConsole({L"--dir", dir_.path(), L"--sitemap", L"http://sitemap.quenlo.test:18103",
                                        L"--endpoint", kEndpointW, L"--check-only"});
  EXPECT_EQ(run.exitCode, 1u) << run.err;  // a sitemap of the site could not be read
  EXPECT_EQ(run.err, U8(u8"成功匹配:4条\r\n来自以下 2 个sitemap：\r\nhttp://sitemap.quenlo.test:18103/first.xml\r\n"
                        u8"http://sitemap.quenlo.test:18103/second-index.xml\r\n以下 1 个子sitemap获取失败，已跳过：\r\n"
                        u8"http://sitemap.quenlo.test:18103/missing-child.xml（HTTP 404）\r\n"));
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_NE(lines[0].find("\thttp://site.quenlo.test/two/1\t"), std::string::npos) << lines[0];
  EXPECT_NE(lines[3].find("\thttp://site.quenlo.test/two/3\t"), std::string::npos) << lines[3];

  const std::string first = Site("/sitemap/gone-1"), second = Site("/sitemap/gone-2");
  ASSERT_TRUE(peers_.PutSitemap("dead-index", std::string("<sitemapindex>\n<sitemap><loc>")
                                                  .append(first)
                                                  .append("</loc></sitemap>\n<sitemap><loc>")
                                                  .append(second)
                                                  .append("</loc></sitemap>\n</sitemapindex>\n")));
  const std::string cause = WindowsCause(WideUtf8(first));
  ASSERT_FALSE(cause.empty());
  const int validated = peers_.Counts().validator;
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    std::vector<std::wstring> args = {L"--dir", dir_.path(), L"--sitemap", SitemapAt("dead-index"),
                                      L"--endpoint", kEndpointW};
    if (quiet) args.push_back(L"--quiet");
    const ConsoleResult dead = RunConsole(args);
    EXPECT_EQ(dead.exitCode, 4u) << dead.err;
    std::string told = quiet ? "" : U8(u8"成功匹配:0条\r\n");
    told.append(U8(u8"以下 2 个子sitemap获取失败，已跳过：\r\n"))
        .append(first)
        .append(U8(u8"（"))
        .append(cause)
        .append(U8(u8"）\r\n"))
        .append(second)
        .append(U8(u8"（"))
        .append(cause)
        .append(U8(u8"）\r\n"));
    EXPECT_EQ(dead.err, told);
    EXPECT_EQ(dead.out, "");  // no batch runs
  }
  EXPECT_EQ(peers_.Counts().validator, validated);
  EXPECT_EQ(peers_.Counts().push, 0);
}

// The same with a user name and password in the address: they are used, and standard
// error shows them as "***".
TEST_F(ConsoleE2e, ASiteAddressesSecretsAreNotPrinted) {
  const ConsoleResult run = RunConsole({L"--dir", dir_.path(), L"--sitemap",
                                        L"http://admin:secret@sitemap.quenlo.test:18103", L"--endpoint", kEndpointW,
                                        L"--check-only"});
  EXPECT_EQ(run.exitCode, 1u) << run.err;
  EXPECT_EQ(run.err, U8(u8"成功匹配:4条\r\n来自以下 2 个sitemap：\r\nhttp://sitemap.quenlo.test:18103/first.xml\r\n"
                        u8"http://***@sitemap.quenlo.test:18103/second-index.xml\r\n以下 1 个子sitemap获取失败，已跳过：\r\n"
                        u8"http://sitemap.quenlo.test:18103/missing-child.xml（HTTP 404）\r\n"));
  EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
}

// A check writes neither success.txt nor the settings; the push ledger takes a line for
// each row it validated, with no endpoint's site.
TEST_F(ConsoleE2e, CheckingOnlySendsNoPushAndWritesOnlyItsLedgerLines) {
  ASSERT_NO_FATAL_FAILURE(Publish("check", {Site("/c/1.html"), Site("/invalid/c2.html")}));
  // No log yet: none is made.
  const ConsoleResult fresh = RunConsole(Args("check", {L"--check-only"}));
  EXPECT_EQ(fresh.exitCode, 1u) << fresh.err;
  const std::vector<std::string> lines = Lines(fresh.out);
  ASSERT_EQ(lines.size(), 3u) << fresh.out;
  EXPECT_EQ(lines[0], Row("valid", Site("/c/1.html"), U8(u8"校验通过")));
  EXPECT_EQ(lines[1].rfind(RowStart("invalid", Site("/invalid/c2.html"), U8(u8"校验不通过 [")), 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], U8(u8"校验结束：校验通过 1 条，重复提交 0 条，校验不通过 1 条，失败 0 条，未提交 0 条") + Today(0));
  EXPECT_FALSE(testsupport::FileExists(dir_.File(L"success.txt")));
  EXPECT_FALSE(testsupport::FileExists(dir_.File(L"mip_push.ini")));

  // With a log: it is read, and stays as it was to the byte.
  const std::string log = Site("/c/1.html") + "\nhttp://other/x";
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), log));
  const ConsoleResult logged = RunConsole(Args("check", {L"--check-only"}));
  EXPECT_EQ(Lines(logged.out)[0], Row("repeated", Site("/c/1.html"), U8(u8"重复提交")));
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(peers_.Counts().push, 0);

  // The ledger: the two rows of the first run, in the order its workers ended them, then
  // the invalid one of the second (the repeated row reached no validator).
  LedgerEntriesRead read = LedgerEntriesOf(dir_.path(), SystemLedgerClock().Now().date);
  ASSERT_EQ(read.entries.size(), 3u);
  if (read.entries[0].url != Site("/c/1.html")) std::swap(read.entries[0], read.entries[1]);
  const std::string fields[][4] = {
      {Site("/c/1.html"), U8(u8"校验通过"), U8(u8"校验通过，未推送"), ""},
      {Site("/invalid/c2.html"), U8(u8"校验不通过"), U8(u8"校验不通过"), ""},
      {Site("/invalid/c2.html"), U8(u8"校验不通过"), U8(u8"校验不通过"), ""},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const LedgerEntry& entry = read.entries[i];
    EXPECT_EQ(entry.url, fields[i][0]);
    EXPECT_EQ(entry.validation, fields[i][1]);
    EXPECT_EQ(entry.push, fields[i][2]);
    EXPECT_EQ(entry.site, fields[i][3]);
    EXPECT_EQ(entry.program, "quenlo-cli");
  }
}

// The settings file as GBK and as Notepad saves UTF-8 (the mark, then the section, a
// Chinese comment in UTF-8): read alike, and left as it was to the byte.
TEST_F(ConsoleE2e, SettingsFillWhatTheCommandLineLeavesOutAndAreNotWritten) {
  ASSERT_NO_FATAL_FAILURE(Publish("ini", {Site("/i/1.html")}));
  const std::string keys = std::string("apiurl=")
                               .append(testsupport::Utf8(GbkFromUtf16(kEndpointW)))
                               .append("\r\nxmlurl=")
                               .append(Site("/sitemap/ini"))
                               .append("\r\nthreads=abc\r\n");
  const std::string files[] = {std::string("[mip_push]\r\n").append(keys),
                               std::string("\xEF\xBB\xBF[mip_push]\r\n").append(U8(u8"; 推送设置\r\n")).append(keys)};
  for (const std::string& ini : files) {
    SCOPED_TRACE(ini.starts_with("\xEF\xBB\xBF") ? "UTF-8" : "GBK");
    ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"mip_push.ini"), ini));
    ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), ""));
    const ConsoleResult run = RunConsole({L"--dir", dir_.path(), L"--quiet"});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.out.rfind(Row("pushed", Site("/i/1.html"), U8(u8"提交成功")) + "\r\n", 0), 0u) << run.out;
    EXPECT_EQ(testsupport::ReadBytes(dir_.File(L"mip_push.ini")), ini);
  }
}

// PrintTo makes a failing case show its name instead of a dump of its bytes. The message points at
// a string literal, so it outlives the parameter copies.
struct BadCase {
  const char* name;
  std::vector<std::wstring> args;  // after --dir FOLDER
  const char8_t* message;          // the first line of standard error starts with it
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleBadArguments : public ConsoleE2e, public testing::WithParamInterface<BadCase> {};

TEST_P(ConsoleBadArguments, ExitThreeWithTheCauseAndTheUsage) {
  std::vector<std::wstring> args = {L"--dir", dir_.path()};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ConsoleResult run = RunConsole(args);
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind(U8(GetParam().message), 0), 0u) << run.err;
  EXPECT_NE(run.err.find(U8(u8"用法：quenlo-cli")), std::string::npos);
  EXPECT_EQ(peers_.Counts().validator, 0);
  EXPECT_FALSE(testsupport::FileExists(dir_.File(L"success.txt")));
  EXPECT_FALSE(testsupport::FileExists(dir_.File(L"history")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleBadArguments,
    testing::Values(BadCase{"UnknownOption", {L"--sitemap", L"http://a/s.xml", L"--push"}, u8"未知的选项：--push"},
                    BadCase{"ThreadsOutOfRange", {L"--sitemap", L"http://a/s.xml", L"--threads", L"17"},
                            u8"--threads 须为 1 到 16"},
                    BadCase{"SitemapAndFile", {L"--sitemap", L"http://a/s.xml", L"--file", L"a.txt"},
                            u8"--sitemap 和 --file 只能选一个"},
                    BadCase{"NoSourceAnywhere", {L"--endpoint", L"http://p/urls"}, u8"没有网址来源"},
                    BadCase{"NoEndpointAnywhere", {L"--sitemap", L"http://a/s.xml"}, u8"没有推送接口地址"},
                    BadCase{"HistoryWithASitemap", {L"--history", L"--sitemap", L"http://a/s.xml"},
                            u8"--history 不能与 --sitemap 同用"},
                    BadCase{"HistoryDaysOutOfRange", {L"--history", L"--days", L"3661"}, u8"--days 须为 1 到 3660"},
                    BadCase{"HistorySinceNoDay", {L"--history", L"--urls", L"--since", L"2027-02-30"},
                            u8"--since 须为 YYYY-MM-DD"},
                    BadCase{"HistorySinceAfterToday", {L"--history", L"--urls", L"--since", L"9999-12-31"},
                            u8"--since 不能晚于今天：9999-12-31"},
                    BadCase{"HistoryUrlsAndDays", {L"--history", L"--urls", L"--since", L"2027-01-01", L"--days", L"2"},
                            u8"--days 不能与 --urls 同用"}));

// A log another program holds for itself: the console program knows none of its lines,
// so it pushes nothing and exits 3 with the window's words and the system's reason.
TEST_F(ConsoleE2e, ALogHeldByAnotherProgramRefusesThePush) {
  ASSERT_NO_FATAL_FAILURE(Publish("held", {Site("/held/1.html")}));
  const std::string before = Site("/held/1.html") + "\r\n";
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), before));
  UniqueFile holder(::CreateFileW(dir_.File(L"success.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  const ConsoleResult run = RunConsole(Args("held"));
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(run.out, "");
  const std::string words = U8(u8"success.txt 无法打开，为避免重复推送，本次不提交。");
  EXPECT_EQ(run.err.rfind(words, 0), 0u) << run.err;
  EXPECT_GT(run.err.size(), words.size() + 2) << "no reason given";
  EXPECT_EQ(peers_.Counts().validator, 0);
  holder.reset();
  EXPECT_EQ(Log(), before);
}

// The source and the endpoint are both given, so the folder is the only thing wrong. It counts as
// a bad setting with code 3, not as an unreadable source with code 4.
TEST_F(ConsoleE2e, AFolderThatIsNotThereIsABadSetting) {
  const ConsoleResult run = RunConsole({L"--dir", dir_.File(L"无此文件夹"), L"--sitemap", L"http://a/s.xml",
                                        L"--endpoint", L"http://p/u"});
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(run.err.rfind(U8(u8"文件夹不存在：")), 0u) << run.err;
}

TEST_F(ConsoleE2e, AnUnreachableOrMissingSitemapExitsFourWithTheWindowsCause) {
  for (const std::wstring& address :
       {std::wstring(L"http://site.quenlo.test:18299/sitemap.xml"), SitemapAt("not-published")}) {
    const ConsoleResult run = RunConsole({L"--dir", dir_.path(), L"--sitemap", address, L"--endpoint", kEndpointW});
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_EQ(run.out, "");
    const std::string cause = WindowsCause(address);
    // Without this, an empty cause on both sides would let the comparison below pass.
    EXPECT_FALSE(cause.empty());
    EXPECT_EQ(run.err, U8(u8"获取sitemap失败：") + cause + "\r\n");
  }
  EXPECT_EQ(peers_.Counts().validator, 0);
}

TEST_F(ConsoleE2e, AFileThatCannotBeReadExitsFour) {
  // The file is never written, and the fixture's folder is new, so the read has to fail.
  const ConsoleResult run = RunConsole(
      {L"--dir", dir_.path(), L"--file", dir_.File(L"urls.txt"), L"--endpoint", kEndpointW});
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.err.rfind(U8(u8"读取文件失败：")), 0u) << run.err;
}

TEST_F(ConsoleE2e, FilesInTheirEncodingsAndOutputToAFileInUtf8) {
  // A GBK file and a UTF-16 one, read as the drop import reads them.
  const std::string chinese = U8(u8"http://site.quenlo.test:18201/新闻/页面.html");
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"gbk.txt"), Site("/f/1.html") + "\r\n" +
                                                                 Text(GbkFromUtf16(WideUtf8(chinese))) + "\r\n"));
  const std::wstring wide = WideUtf8(Site("/f/3.html") + "\r\n");
  std::string utf16 = "\xFF\xFE";
  for (const wchar_t c : wide) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"utf16.txt"), utf16));
  e2e::ConsoleOptions options;
  options.stdoutFile = dir_.File(L"out.txt");
  e2e::ConsoleRun run({L"--dir", dir_.path(), L"--file", dir_.File(L"gbk.txt"), dir_.File(L"utf16.txt"),
                       L"--endpoint", kEndpointW, L"--quiet"},
                      options);
  ASSERT_TRUE(run.Wait());
  EXPECT_EQ(run.ExitCode(), 0u) << run.Err();
  EXPECT_EQ(testsupport::ReadBytes(dir_.File(L"out.txt")),
            Row("pushed", Site("/f/1.html"), U8(u8"提交成功")) + "\r\n" + Row("pushed", chinese, U8(u8"提交成功")) +
                "\r\n" + Row("pushed", Site("/f/3.html"), U8(u8"提交成功")) + "\r\n" + Summary(3, 0, 0, 0, 0) + Today(3) +
                "\r\n");
  ExpectLogIsWhatWasAccepted();
}

TEST_F(ConsoleE2e, AFolderAndAFileNamedOutsideGbk) {
  // The settings, the log and the file all in a folder GBK has no characters for.
  testsupport::TempDir folder(L"控制台 한국어 \U00020000");
  ASSERT_TRUE(testsupport::WriteBytes(folder.File(L"mip_push.ini"),
                                      "[mip_push]\r\napiurl=" + Text(GbkFromUtf16(kEndpointW)) + "\r\n"));
  ASSERT_TRUE(testsupport::WriteBytes(folder.File(L"success.txt"), Site("/u/old.html") + "\r\n"));
  const std::wstring file = folder.File(L"网址 ελληνικά.txt");
  ASSERT_TRUE(testsupport::WriteBytes(file, Site("/u/old.html") + "\r\n" + Site("/u/new.html") + "\r\n"));
  const ConsoleResult run = RunConsole({L"--dir", folder.path(), L"--file", file, L"--quiet"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, Row("repeated", Site("/u/old.html"), U8(u8"重复提交")) + "\r\n" +
                         Row("pushed", Site("/u/new.html"), U8(u8"提交成功")) + "\r\n" + Summary(1, 1, 0, 0, 0) + Today(1) +
                         "\r\n");
  EXPECT_EQ(testsupport::ReadBytes(folder.File(L"success.txt")),
            Site("/u/old.html") + "\r\n" + Site("/u/new.html") + "\r\n");
}

TEST_F(ConsoleE2e, CtrlCMidBatchSkipsTheRestAndSendsNothingMore) {
  ASSERT_TRUE(peers_.Configure("{\"validator\":{\"delayMs\":400}}"));
  std::vector<std::string> rows;
  for (int i = 1; i <= 12; ++i) rows.push_back(Site("/s/" + std::to_string(i) + ".html"));
  ASSERT_NO_FATAL_FAILURE(Publish("stop", rows));
  e2e::ConsoleOptions options;
  options.ownConsole = true;
  e2e::ConsoleRun run(Args("stop", {L"--threads", L"2"}), options);
  ASSERT_TRUE(run.started());
  const DWORD start = ::GetTickCount();
  while (run.Out().empty() && ::GetTickCount() - start < 20000) ::Sleep(20);
  ASSERT_FALSE(run.Out().empty()) << "no row finished";
  ASSERT_TRUE(run.Interrupt()) << ::GetLastError();
  ASSERT_TRUE(run.Wait(30000));
  EXPECT_EQ(run.ExitCode(), 0u) << run.Err();
  const std::vector<std::string> lines = Lines(run.Out());
  ASSERT_EQ(lines.size(), rows.size() + 1) << run.Out();
  int pushed = 0, skipped = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (lines[i] == Row("pushed", rows[i], U8(u8"提交成功"))) {
      ++pushed;
      EXPECT_EQ(skipped, 0) << "a row pushed after a skipped one: " << i;
    } else {
      EXPECT_EQ(lines[i], Row("skipped", rows[i], U8(u8"未提交")));
      ++skipped;
    }
  }
  EXPECT_GE(pushed, 1);
  EXPECT_GE(skipped, 1);
  EXPECT_EQ(lines.back(), Summary(pushed, 0, 0, 0, skipped) + Today(pushed));
  // The rows not started sent nothing; the two in flight finished their validation and
  // sent nothing after it. Every accepted push was logged.
  const e2e::PeerCounts counts = peers_.Counts();
  EXPECT_GE(counts.validator, pushed);
  EXPECT_LE(counts.validator, pushed + 2);
  EXPECT_EQ(counts.push, pushed);
  ExpectLogIsWhatWasAccepted();
}

TEST_F(ConsoleE2e, TheWindowAndTheConsoleProgramOnOneFolderPushEachUrlOnce) {
  // The delay stretches both batches: 40 rows on four workers take at least ten rounds, so the two
  // programs have time to overlap.
  ASSERT_TRUE(peers_.Configure("{\"validator\":{\"delayMs\":30}}"));
  std::vector<std::string> rows;
  for (int i = 1; i <= 40; ++i) rows.push_back(Site("/both/" + std::to_string(i) + ".html"));
  ASSERT_NO_FATAL_FAILURE(Publish("both", rows));
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), ""));
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"mip_push.ini"), "[mip_push]\r\nthreads=4\r\n"));
  e2e::ProgramDriver window(dir_.path());
  ASSERT_TRUE(window.ready());
  window.SetEndpoint(kEndpointW);
  // The window's list is loaded before either batch starts, so both programs hold the same 40 rows
  // when they begin to compete.
  ASSERT_EQ(window.FetchSitemap(SitemapAt("both")), 40);

  window.PressStart();
  e2e::ConsoleRun console(Args("both", {L"--threads", L"4"}));
  ASSERT_TRUE(console.Wait());
  ASSERT_TRUE(window.WaitForAllResults(120000));
  EXPECT_EQ(console.ExitCode(), 0u) << console.Err();

  // Every URL was accepted once, by one program or the other.
  const std::vector<std::string> accepted = Lines(peers_.Accepted());
  // Equal sets show that no URL is missing or foreign; only together with the size check below
  // does this prove that each was accepted exactly once.
  EXPECT_EQ(std::set<std::string>(accepted.begin(), accepted.end()), std::set<std::string>(rows.begin(), rows.end()));
  EXPECT_EQ(accepted.size(), rows.size()) << "a URL was pushed twice";
  // And the log has each once, every line whole.
  const std::string log = Log();
  const std::vector<std::string> logged = Lines(log);
  EXPECT_EQ(std::multiset<std::string>(logged.begin(), logged.end()),
            std::multiset<std::string>(rows.begin(), rows.end()));
  // Both texts hold the same URLs, each with a CRLF, so their sizes must match. A lost line end or
  // stray bytes would show here, even where splitting into lines hides them.
  EXPECT_EQ(log.size(), peers_.Accepted().size());

  // Each program pushed some and found the rest pushed by the other.
  int consolePushed = 0;
  for (const std::string& line : Lines(console.Out())) consolePushed += line.rfind("pushed\t", 0) == 0;
  int windowPushed = 0;
  for (int row = 0; row < 40; ++row) {
    const std::wstring cell = window.Cell(row, 2);
    EXPECT_TRUE(cell == L"提交成功" || cell == L"重复提交") << row;
    windowPushed += cell == L"提交成功";
  }
  // A row counts for the program that reports it as pushed, so one URL claimed by both would bring
  // the sum to 41.
  EXPECT_EQ(consolePushed + windowPushed, 40);
  EXPECT_TRUE(window.Close());
}

// The same on a log neither program may write (another program holds it and lets others
// only read; a read-only file is the same): the holds keep the two from pushing a URL at
// the same moment, and a URL one pushed without logging it is not pushed by the other.
TEST_F(ConsoleE2e, TheWindowAndTheConsoleProgramOnAReadOnlyLogPushEachUrlOnce) {
  ASSERT_TRUE(peers_.Configure("{\"validator\":{\"delayMs\":30}}"));
  std::vector<std::string> rows;
  for (int i = 1; i <= 40; ++i) {
    rows.push_back(Site(std::string("/read-only/").append(std::to_string(i)).append(".html")));
  }
  ASSERT_NO_FATAL_FAILURE(Publish("read-only", rows));
  const std::string before = Site("/old/logged.html") + "\r\n";
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), before));
  ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"mip_push.ini"), "[mip_push]\r\nthreads=4\r\n"));
  // The handle shares reading only, so other programs cannot open the log for writing while it is
  // held. It stays open until the test ends, which covers both batches.
  const UniqueFile holder(::CreateFileW(dir_.File(L"success.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  e2e::ProgramDriver window(dir_.path());
  ASSERT_TRUE(window.ready());
  window.SetEndpoint(kEndpointW);
  ASSERT_EQ(window.FetchSitemap(SitemapAt("read-only")), 40);

  window.PressStart();
  e2e::ConsoleRun console(Args("read-only", {L"--threads", L"4"}));
  ASSERT_TRUE(console.Wait());
  ASSERT_TRUE(window.WaitForAllResults(120000));

  const std::vector<std::string> accepted = Lines(peers_.Accepted());
  EXPECT_EQ(std::set<std::string>(accepted.begin(), accepted.end()), std::set<std::string>(rows.begin(), rows.end()));
  EXPECT_EQ(accepted.size(), rows.size()) << "a URL was pushed twice";
  int consolePushed = 0;
  for (const std::string& line : Lines(console.Out())) {
    if (line.rfind("pushed\t", 0) != 0) continue;
    ++consolePushed;
    // The status is still "pushed", because the endpoint did accept the URL; only the detail tells
    // that the log lacks it.
    EXPECT_NE(line.find(U8(u8"提交成功，但未写入success.txt")), std::string::npos) << line;
  }
  int windowPushed = 0;
  for (int row = 0; row < 40; ++row) {
    const std::wstring cell = window.Cell(row, 2);
    EXPECT_TRUE(cell == L"提交成功，但未写入success.txt" || cell == L"重复提交") << row;
    windowPushed += cell == L"提交成功，但未写入success.txt";
  }
  EXPECT_EQ(consolePushed + windowPushed, 40);
  EXPECT_TRUE(window.Close());
  // Neither program got a line into the log, so the accepted URLs are known only from the peers'
  // record.
  EXPECT_EQ(Log(), before);
}

TEST_F(ConsoleE2e, OnAConsoleChineseShowsWhateverItsCodePage) {
  // The first row waits, so the test can join the console and set it to a code page
  // without Chinese before anything is written.
  ASSERT_TRUE(peers_.Configure("{\"validator\":{\"delayMs\":2000}}"));
  const std::string chinese = U8(u8"http://site.quenlo.test:18201/新闻/页面.html");
  ASSERT_NO_FATAL_FAILURE(Publish("console", {chinese}));
  e2e::ConsoleOptions options;
  options.ownConsole = true;
  // The output goes to the screen and not to the test, so it has to be read back from the console
  // itself.
  options.outputToConsole = true;
  // Without --quiet: the progress line is drawn on the same console and must leave the
  // rows' lines whole.
  e2e::ConsoleRun run({L"--dir", dir_.path(), L"--sitemap", SitemapAt("console"), L"--endpoint", kEndpointW},
                      options);
  ASSERT_TRUE(run.started());
  // The program's console exists a moment after its process.
  bool attached = false;
  // Attaching fails until the console exists, so it is tried every 10 ms for up to 20 seconds.
  for (const DWORD start = ::GetTickCount(); !attached && ::GetTickCount() - start < 20000;) {
    attached = run.AttachToConsole();
    if (!attached) ::Sleep(10);
  }
  ASSERT_TRUE(attached) << ::GetLastError();
  ::SetConsoleOutputCP(437);
  ASSERT_TRUE(run.Wait(30000));
  // The test is still attached, which keeps the console and its text alive after the program has
  // exited; it may only let go after this read.
  const std::wstring shown = e2e::ConsoleRun::ConsoleText();
  ::FreeConsole();
  EXPECT_EQ(run.ExitCode(), 0u);
  EXPECT_NE(shown.find(L"pushed"), std::wstring::npos) << testing::PrintToString(shown);
  EXPECT_NE(shown.find(L"新闻/页面.html"), std::wstring::npos) << testing::PrintToString(shown);
  EXPECT_NE(shown.find(L"批量提交结束：提交成功 1 条，重复提交 0 条"), std::wstring::npos)
      << testing::PrintToString(shown);
  EXPECT_EQ(shown.find(L"条/秒"), std::wstring::npos) << "the progress line was left behind";
  ExpectLogIsWhatWasAccepted();
}

}  // namespace
