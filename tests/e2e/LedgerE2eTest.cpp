// The push ledger with the real programs against the real peers: a batch in the window,
// then quenlo-cli --history telling the day; the window and the console program on one
// folder at once, every row that reached the validator in the ledger once, every line
// whole; and a folder whose ledger cannot be written, where the pushes go on and the
// summaries say so.
#include <map>
#include <set>

#include <windows.h>
#include <commctrl.h>

#include "ConsoleRun.h"
#include "ui/HistoryWindow_win.h"
#include "ui/ResultsMenu_win.h"
#include "LedgerFiles.h"
#include "SubmissionFixture.h"

namespace {

using namespace e2e;

constexpr char kEndpointSite[] = "push.quenlo.test:18202?site=http://site.quenlo.test:18201";

std::vector<std::string> ConsoleLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST_F(SubmissionE2e, AWindowBatchThenTheConsolesHistoryTellsTheDay) {
  ASSERT_TRUE(peers_.Configure("{\"push\":{\"sendRemain\":true,\"quota\":1000}}"));
  const std::string logged = Site("/old/1.html");
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(1, logged + "\r\n"));
  const std::string chinese = U8(u8"http://site.quenlo.test:18201/新闻/页面.html");
  const std::vector<std::string> rows = {Site("/news/1.html"), Site("/invalid/2.html"), logged,
                                         "http://SITE.quenlo.test:18201/case.html", chinese};
  ASSERT_NO_FATAL_FAILURE(LoadList("ledger", rows));
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(LastSummary(), SummaryOf(2, 1, 1, 1, 0) + L"，今日剩余额度 998 条" + TodayOf(2));

  // The history window from the list's menu: today first, with the batch's counts, and
  // its lines once the day is selected.
  program_->ChooseMenuItem(ResultsMenu::kIdHistory);
  HWND history = nullptr;
  ASSERT_TRUE(program_->WaitUntil([&] { return (history = program_->HistoryWindow()) != nullptr; }, 20000));
  const HWND table = ::GetDlgItem(history, HistoryWindow::kIdDays);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(::SendMessageW(table, LVM_GETITEMCOUNT, 0, 0), 1);  // the one day with lines
  EXPECT_EQ(program_->ListCell(table, 0, 0), WideOfUtf8(LedgerDateText(Today())));
  EXPECT_EQ(program_->ListCell(table, 0, 1), L"2");    // 提交成功
  EXPECT_EQ(program_->ListCell(table, 0, 2), L"1");    // 校验不通过
  EXPECT_EQ(program_->ListCell(table, 0, 3), L"1");    // 失败
  EXPECT_EQ(program_->ListCell(table, 0, 4), L"998");  // 剩余额度
  CloseAndCheck();

  // The four rows that reached the validator, in the order they ended (one worker).
  const std::string file = TodaysLedgerFile(dir_.path());
  EXPECT_EQ(file.find("quenlo-token"), std::string::npos) << "the token is in the ledger";
  const std::vector<LedgerEntry> entries = WholeLedgerLines(file);
  ASSERT_EQ(entries.size(), 4u) << file;
  const std::string valid = U8(u8"校验通过"), pushed = U8(u8"提交成功"), invalid = U8(u8"校验不通过");
  EXPECT_EQ(entries[0].url, rows[0]);
  EXPECT_EQ(entries[0].validation, valid);
  EXPECT_EQ(entries[0].push, pushed);
  EXPECT_EQ(entries[0].remain, 999);
  EXPECT_EQ(entries[1].url, rows[1]);
  EXPECT_EQ(entries[1].validation, invalid);
  EXPECT_EQ(entries[1].push, invalid);
  EXPECT_EQ(entries[1].remain, std::nullopt);
  EXPECT_EQ(entries[2].url, rows[3]);
  EXPECT_EQ(entries[2].validation, valid);
  EXPECT_EQ(entries[2].push.rfind("{\"success\":0,", 0), 0u) << entries[2].push;
  EXPECT_EQ(entries[3].url, chinese);
  EXPECT_EQ(entries[3].push, pushed);
  EXPECT_EQ(entries[3].remain, 998);
  for (const LedgerEntry& entry : entries) {
    EXPECT_EQ(entry.date, Today());
    EXPECT_EQ(entry.site, kEndpointSite);
    EXPECT_EQ(entry.program, U8(u8"窗口"));
  }

  // Three days, newest first; the two before today have no lines.
  const ConsoleResult days = RunConsole({L"--dir", dir_.path(), L"--history", L"--days", L"3"});
  EXPECT_EQ(days.exitCode, 0u) << days.err;
  EXPECT_EQ(days.err, "");
  const std::string none = U8(u8"\t提交成功 0\t校验不通过 0\t失败 0\t剩余额度 -\tIndexNow 0");
  EXPECT_EQ(ConsoleLines(days.out),
            (std::vector<std::string>{LedgerDateText(Today()) +
                                          U8(u8"\t提交成功 2\t校验不通过 1\t失败 1\t剩余额度 998\tIndexNow 0"),
                                      LedgerDateText(AddDays(Today(), -1)) + none,
                                      LedgerDateText(AddDays(Today(), -2)) + none}));
  EXPECT_TRUE(days.out.ends_with("\r\n"));
  // Thirty when not told.
  EXPECT_EQ(ConsoleLines(RunConsole({L"--dir", dir_.path(), L"--history"}).out).size(), 30u);

  // The lines since yesterday: today's four.
  const ConsoleResult urls = RunConsole({L"--dir", dir_.path(), L"--history", L"--urls", L"--since",
                                         WideOfUtf8(LedgerDateText(AddDays(Today(), -1)))});
  EXPECT_EQ(urls.exitCode, 0u) << urls.err;
  const std::vector<std::string> lines = ConsoleLines(urls.out);
  ASSERT_EQ(lines.size(), 4u) << urls.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], entries[i].time + "\t" + entries[i].url + "\t" + entries[i].validation + "\t" +
                            entries[i].push + "\t" + U8(u8"窗口") + "\tMIP");
    EXPECT_EQ(lines[i].rfind(LedgerDateText(Today()) + "T", 0), 0u) << lines[i];
  }
  // Read from the files alone: nothing went to the services.
  EXPECT_EQ(peers_.Counts().validator, 4);
}

// Valid pages are pushed by one program or the other and are in the ledger once; the
// invalid ones reached the validator in both, so each has one line of each program.
TEST_F(SubmissionE2e, TheWindowAndTheConsoleOnOneFolderAddEachRowThatReachedTheValidatorOnce) {
  ASSERT_TRUE(peers_.Configure("{\"validator\":{\"delayMs\":30}}"));
  std::vector<std::string> rows;
  for (int i = 0; i < 48; ++i) {
    const std::string page = std::string(i % 6 == 5 ? "/invalid/both-" : "/both/").append(std::to_string(i));
    rows.push_back(Site(std::string(page).append(".html")));
  }
  ASSERT_NO_FATAL_FAILURE(StartWithThreads(4));
  ASSERT_NO_FATAL_FAILURE(LoadList("ledger-both", rows));
  program_->PressStart();
  ConsoleRun console({L"--dir", dir_.path(), L"--sitemap", WideOfUtf8(peers_.SitemapAddress("ledger-both")),
                      L"--endpoint", kEndpointW, L"--threads", L"4", L"--quiet"});
  ASSERT_TRUE(console.Wait());
  ASSERT_TRUE(program_->WaitForBatchEnd(120000));
  EXPECT_EQ(console.ExitCode(), 1u) << console.Err();  // the invalid pages

  std::map<std::string, std::wstring> windowCells;
  for (int row = 0; row < 48; ++row) windowCells[rows[static_cast<std::size_t>(row)]] = Cell(row, 2);
  std::map<std::string, std::string> consoleStatus;
  for (const std::string& line : ConsoleLines(console.Out())) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::size_t next = line.find('\t', tab + 1);
    consoleStatus[line.substr(tab + 1, next - tab - 1)] = line.substr(0, tab);
  }
  CloseAndCheck();

  const std::vector<LedgerEntry> entries = WholeLedgerLines(TodaysLedgerFile(dir_.path()));
  std::map<std::string, std::vector<const LedgerEntry*>> byUrl;
  for (const LedgerEntry& entry : entries) byUrl[entry.url].push_back(&entry);
  EXPECT_EQ(byUrl.size(), rows.size());
  int pushedLines = 0;
  for (const std::string& url : rows) {
    SCOPED_TRACE(url);
    const std::vector<const LedgerEntry*>& lines = byUrl[url];
    if (url.find("/invalid/") != std::string::npos) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ((std::set<std::string>{lines[0]->program, lines[1]->program}),
                (std::set<std::string>{U8(u8"窗口"), "quenlo-cli"}));
      for (const LedgerEntry* line : lines) EXPECT_EQ(line->push, U8(u8"校验不通过"));
      continue;
    }
    // Pushed by one, found pushed by the other: one line, of the program that pushed it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->push, U8(u8"提交成功"));
    const bool byWindow = windowCells[url] == L"提交成功";
    EXPECT_NE(byWindow, consoleStatus[url] == "pushed");
    EXPECT_EQ(lines[0]->program, byWindow ? U8(u8"窗口") : "quenlo-cli");
    ++pushedLines;
  }
  EXPECT_EQ(pushedLines, 40);
  EXPECT_EQ(static_cast<int>(ConsoleLines(peers_.Accepted()).size()), 40);
}

// A program folder the programs may write but whose history folder they may not
// (build/readonly/history, mounted read-only by the test fixture): the window's and the
// console's pushes go on and are logged in success.txt; their summaries say the ledger
// could not take them, and the day's count is what the ledger holds: none.
TEST(LedgerFolder, AReadOnlyHistoryFolderStillPushesAndTheSummariesSaySo) {
  const std::wstring folder = testsupport::BuildPath(L"readonly\\history");
  const std::wstring probe = folder + L"\\history\\probe.txt";
  {
    UniqueFile created(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (created) {
      created.reset();
      ::DeleteFileW(probe.c_str());
      GTEST_SKIP() << "the history folder is writable here (no read-only mount outside the test namespace)";
    }
  }
  PeersClient peers;
  ASSERT_TRUE(peers.Reset()) << "the test peers do not answer";
  const std::string windowPage = Site("/ro-history/window.html"), consolePage = Site("/ro-history/console.html");
  ASSERT_TRUE(peers.PutSitemap("ro-history-window", SitemapOf({windowPage})));
  ASSERT_TRUE(peers.PutSitemap("ro-history-console", SitemapOf({consolePage})));
  const std::wstring missed = L"，今日共提交成功 0 条（推送记录未能写入）";
  {
    ProgramDriver program(folder, false);
    ASSERT_TRUE(program.ready()) << "the window did not open";
    EXPECT_EQ(program.Endpoint(), kEndpointW);
    ASSERT_EQ(program.FetchSitemap(WideOfUtf8(peers.SitemapAddress("ro-history-window"))), 1);
    program.PressStart();
    ASSERT_TRUE(program.WaitForBatchEnd(60000)) << "the batch did not end";
    EXPECT_EQ(program.Cell(0, 2), L"提交成功");
    ASSERT_FALSE(program.Summaries().empty());
    EXPECT_EQ(program.Summaries().back(), SummaryOf(1, 0, 0, 0, 0) + missed);
    ASSERT_TRUE(program.Close(60000));
  }
  const ConsoleResult run = RunConsole({L"--dir", folder, L"--sitemap",
                                        WideOfUtf8(peers.SitemapAddress("ro-history-console")), L"--quiet"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  const std::vector<std::string> lines = ConsoleLines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "pushed\t" + consolePage + "\t" + U8(u8"提交成功") + "\t");
  EXPECT_EQ(WideOfUtf8(lines[1]), SummaryOf(1, 0, 0, 0, 0) + missed);

  EXPECT_EQ(peers.Accepted(), windowPage + "\r\n" + consolePage + "\r\n");
  const std::string log = testsupport::ReadBytes(folder + L"\\success.txt");
  EXPECT_NE(log.find(windowPage + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(consolePage + "\r\n"), std::string::npos);
  EXPECT_EQ(TodaysLedgerFile(folder), "");
}

}  // namespace
