// The URL list's rows: positions, appends, missing rows and columns, long cells, and
// cell writes from a second thread carried to the main thread and its reads made
// without it, before and after the window goes, and a carried call that throws.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "harness/TestSupport.h"
#include "ui/UiFixture.h"
#include "ui/UrlList.h"

namespace {

using uitest::MainWindowTest;
using uitest::Numbered;

std::vector<Text> Column0() {
  std::vector<Text> rows;
  for (int i = 0; i < UrlList::RowCount(); ++i) rows.push_back(UrlList::GetCell(i, 0));
  return rows;
}

void Fill(std::initializer_list<const char*> urls) {
  UrlList::Clear();
  for (const char* url : urls) UrlList::InsertRow(UrlList::RowCount() + 1, url);
}

struct InsertCase {
  const char* name;
  std::vector<const char*> before;
  int position;
  int index;
  std::vector<Text> after;
};

TEST(UrlList, InsertRowPositions) {
  const InsertCase cases[] = {
      {"at 5 into an empty list", {}, 5, 0, {"x"}},
      {"at 0 into a filled list", {"a", "b"}, 0, 0, {"x", "a", "b"}},
      {"before the middle row", {"a", "b", "c"}, 1, 1, {"a", "x", "b", "c"}},
      {"at the row count", {"a", "b"}, 2, 2, {"a", "b", "x"}},
      {"negative", {"a", "b"}, -1, 2, {"a", "b", "x"}},
      {"far past the end", {"a"}, 0x7fffffff, 1, {"a", "x"}},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    UrlList::Clear();
    for (const char* url : c.before) UrlList::InsertRow(-1, url);
    EXPECT_EQ(UrlList::InsertRow(c.position, "x"), c.index);
    EXPECT_EQ(Column0(), c.after);
    EXPECT_EQ(UrlList::GetCell(c.index, 1), "");
    EXPECT_EQ(UrlList::GetCell(c.index, 2), "");
  }
}

TEST(UrlList, ImportCounterAppendsInSourceOrder) {
  UrlList::Clear();
  for (int i = 1; i <= 4; ++i) UrlList::InsertRow(i, Numbered("u", i));
  EXPECT_EQ(Column0(), (std::vector<Text>{"u1", "u2", "u3", "u4"}));
  UrlList::Clear();
  EXPECT_EQ(UrlList::RowCount(), 0);
}

TEST(UrlList, MissingRowsAndColumnsReadEmptyAndChangeNothing) {
  Fill({"a", "b", "c"});
  struct {
    int row, column;
  } const missing[] = {{99, 0}, {3, 0}, {-1, 0}, {0, 3}, {0, -1}};
  for (const auto& m : missing) {
    SCOPED_TRACE(testing::Message() << m.row << "," << m.column);
    EXPECT_EQ(UrlList::GetCell(m.row, m.column), "");
    UrlList::SetCell(m.row, m.column, "changed");
  }
  EXPECT_EQ(UrlList::RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(UrlList::GetCell(row, 1), "");
    EXPECT_EQ(UrlList::GetCell(row, 2), "");
  }
  EXPECT_EQ(Column0(), (std::vector<Text>{"a", "b", "c"}));
}

TEST(UrlList, CellsKeepAnyLengthAndCanBeEmptied) {
  Fill({"a"});
  const Text longCell = testsupport::Gbk(u8"校验通过") + Text(5000, 'z') + testsupport::Gbk(u8"尾");
  ASSERT_GT(longCell.size(), 512u);
  UrlList::SetCell(0, 2, longCell);
  EXPECT_EQ(UrlList::GetCell(0, 2), longCell);
  UrlList::SetCell(0, 2, "");
  EXPECT_EQ(UrlList::GetCell(0, 2), "");
  UrlList::SetCell(0, 0, "http://site.quenlo.test/new");
  EXPECT_EQ(UrlList::GetCell(0, 0), "http://site.quenlo.test/new");
}

// Records on which thread the list told its view of a change.
class ThreadRecorder final : public UrlList::Observer {
 public:
  void OnRowCountChanged(int) override {}
  void OnRowsChanged(int, int) override { threads.push_back(::GetCurrentThreadId()); }
  void OnRowChanged(int row) override {
    rows.push_back(row);
    threads.push_back(::GetCurrentThreadId());
  }
  std::vector<int> rows;
  std::vector<DWORD> threads;
};

// Counts how the list told its view of changes.
class ChangeCounter final : public UrlList::Observer {
 public:
  void OnRowCountChanged(int) override {}
  void OnRowChanged(int) override { ++rowCalls; }
  void OnRowsChanged(int first, int last) override {
    ++batchCalls;
    changed = {first, last};
  }
  int rowCalls = 0;
  int batchCalls = 0;
  std::pair<int, int> changed{-1, -1};
};

TEST(UrlList, SetCellsChangesEveryCellAndTellsTheViewOnce) {
  Fill({"http://site.quenlo.test/0", "http://site.quenlo.test/1", "http://site.quenlo.test/2"});
  ChangeCounter counter;
  UrlList::SetObserver(&counter);
  const UrlList::CellText cells[] = {
      {0, 1, "校验通过"}, {0, 2, "提交成功"}, {2, 2, "未提交"}, {9, 2, "nowhere"}, {1, 7, "no such column"}};
  UrlList::SetCells(cells);
  UrlList::SetCells({});  // nothing changed: nothing told
  UrlList::SetObserver(nullptr);
  EXPECT_EQ(UrlList::GetCell(0, 1), "校验通过");
  EXPECT_EQ(UrlList::GetCell(0, 2), "提交成功");
  EXPECT_EQ(UrlList::GetCell(1, 2), "");
  EXPECT_EQ(UrlList::GetCell(2, 2), "未提交");
  EXPECT_EQ(UrlList::RowCount(), 3);
  EXPECT_EQ(counter.batchCalls, 1);
  EXPECT_EQ(counter.changed, (std::pair<int, int>{0, 2}));
  EXPECT_EQ(counter.rowCalls, 0);
}

TEST(UrlListThreads, SecondThreadsCallsRunOnTheMainThread) {
  ASSERT_TRUE(StartUiDispatcher());
  Fill({"http://site.quenlo.test/0", "http://site.quenlo.test/1"});
  ThreadRecorder recorder;
  UrlList::SetObserver(&recorder);
  const Text longCell(2000, 'q');
  std::vector<Text> read;
  auto worker = [&] {
    read.push_back(UrlList::GetCell(1, 0));
    UrlList::SetCell(1, 1, "校验通过");
    UrlList::SetCell(1, 2, longCell);
    UrlList::SetCell(7, 2, "nowhere");
    read.push_back(UrlList::GetCell(1, 2));
    read.push_back(UrlList::GetCell(7, 0));
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  EXPECT_TRUE(uitest::PumpUntilDone(thread.get()));
  UrlList::SetObserver(nullptr);
  StopUiDispatcher();

  EXPECT_EQ(read, (std::vector<Text>{"http://site.quenlo.test/1", longCell, ""}));
  EXPECT_EQ(UrlList::GetCell(1, 1), "校验通过");
  EXPECT_EQ(recorder.rows, (std::vector<int>{1, 1}));
  for (DWORD id : recorder.threads) EXPECT_EQ(id, ::GetCurrentThreadId());
}

// The batch's workers read their rows and the endpoint box while the UI thread is busy
// elsewhere: the reads must not wait for it.
TEST_F(MainWindowTest, SecondThreadReadsRowsAndTheBoxWithoutTheMainThread) {
  UrlList::Clear();
  for (int i = 1; i <= 3; ++i) UrlList::InsertRow(i, Numbered("http://site.quenlo.test/", i));
  // Typed as a user (or the tests' driver) would: the box's own change notice.
  ::SendMessageW(Control(MainWindow::kIdEndpointEdit), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"http://push.quenlo.test/urls?site=s&token=typed"));
  std::vector<Text> read;
  Text endpoint;
  auto worker = [&] {
    for (int row = 0; row < 4; ++row) read.push_back(UrlList::GetCell(row, 0));
    endpoint = MainWindow::ReadEndpointFromAnyThread();
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  // No message is handled here: a read that waited for the main thread would never end.
  ASSERT_EQ(::WaitForSingleObject(thread.get(), 20000), WAIT_OBJECT_0);
  EXPECT_EQ(read, (std::vector<Text>{"http://site.quenlo.test/1", "http://site.quenlo.test/2",
                                     "http://site.quenlo.test/3", ""}));
  EXPECT_EQ(endpoint, "http://push.quenlo.test/urls?site=s&token=typed");
}

TEST(UiDispatcher, AClosureThatThrowsFailsItsCallAndLeavesTheDispatcherWorking) {
  ASSERT_TRUE(StartUiDispatcher());
  bool threwCall = true;
  bool laterCall = false;
  bool postedAfterThrow = false;
  std::atomic<int> laterRuns{0};
  auto worker = [&] {
    threwCall = RunOnUiThread([] { throw 1; });
    postedAfterThrow = PostToUiThread([] { throw 2; });
    laterCall = RunOnUiThread([&] { ++laterRuns; });
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  EXPECT_TRUE(uitest::PumpUntilDone(thread.get()));
  uitest::Pump();
  StopUiDispatcher();
  EXPECT_FALSE(threwCall);
  EXPECT_TRUE(postedAfterThrow);
  EXPECT_TRUE(laterCall);
  EXPECT_EQ(laterRuns.load(), 1);
}

TEST_F(MainWindowTest, ManyCellCallsFromASecondThreadWhileTheMainThreadPumps) {
  UrlList::Clear();
  for (int i = 1; i <= 50; ++i) UrlList::InsertRow(i, Numbered("http://site.quenlo.test/", i));
  window_->SetEndpointText("http://push.quenlo.test/urls?site=s&token=t");
  std::atomic<int> mismatches{0};
  Text endpoint;
  auto worker = [&] {
    endpoint = MainWindow::ReadEndpointFromAnyThread();
    for (int round = 0; round < 10; ++round) {
      for (int row = 0; row < 50; ++row) {
        if (UrlList::GetCell(row, 0) != Numbered("http://site.quenlo.test/", row + 1)) ++mismatches;
        UrlList::SetCell(row, 1, Numbered("r", round));
        if (UrlList::GetCell(row, 1) != Numbered("r", round)) ++mismatches;
      }
    }
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  ASSERT_TRUE(uitest::PumpUntilDone(thread.get()));
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(endpoint, "http://push.quenlo.test/urls?site=s&token=t");
  uitest::Pump();
  const HWND list = Control(MainWindow::kIdUrlList);
  EXPECT_EQ(uitest::ListCellText(list, 49, 1), L"r9");
  EXPECT_EQ(uitest::ListCellText(list, 0, 0), L"http://site.quenlo.test/1");
}

TEST_F(MainWindowTest, CallsFromASecondThreadAfterTheWindowIsGoneReturnAtOnce) {
  CloseWindow();
  ASSERT_EQ(UrlList::GetCell(0, 1), "提交成功");  // the rows outlive the window
  Text cell = "unset";
  Text endpoint = "unset";
  auto worker = [&] {
    cell = UrlList::GetCell(0, 0);
    UrlList::SetCell(0, 1, "late");
    endpoint = MainWindow::ReadEndpointFromAnyThread();
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  // No message is handled here: a call that waited for the main thread would never end.
  ASSERT_EQ(::WaitForSingleObject(thread.get(), 20000), WAIT_OBJECT_0);
  EXPECT_EQ(cell, "");
  EXPECT_EQ(endpoint, "");
  EXPECT_EQ(UrlList::GetCell(0, 1), "提交成功");
}

TEST_F(MainWindowTest, ACallWaitingWhenTheWindowCloses) {
  std::atomic<bool> calling{false};
  Text cell = "unset";
  auto worker = [&] {
    calling = true;
    cell = UrlList::GetCell(0, 0);
  };
  auto thread = uitest::StartThread(&worker);
  ASSERT_TRUE(thread);
  while (!calling) ::Sleep(1);
  ::Sleep(50);  // the worker is now waiting for the main thread, which handles no message
  CloseWindow();
  ASSERT_EQ(::WaitForSingleObject(thread.get(), 20000), WAIT_OBJECT_0);
  // Answered while the window closed, or refused: either way it did not hang.
  EXPECT_TRUE(cell == "" || cell == "https://www.mipengine.org/") << cell;
}

}  // namespace
