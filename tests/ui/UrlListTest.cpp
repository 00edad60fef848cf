// The URL list's rows: positions, appends, missing rows and columns, long cells, many
// cells at once, and the keys that stop naming a row once the rows are replaced.
#include <gtest/gtest.h>

#include <vector>

#include "harness/TestSupport.h"
#include "ui/UrlList.h"

namespace {

// Drives a UrlList directly, with no window, through a fixture that gives each test a fresh list.
// Most tests fill the list, make a change and compare column 0 as a whole, so a lost, extra or
// misplaced row shows at once. InsertRow sets only that column; columns 1 and 2 start empty and
// are written by SetCell or SetCells. A ChangeCounter is attached after the filling, so it counts
// just the change under test, and detached before the test ends, since list_ outlives the local
// counter.
Text Numbered(const char* prefix, int n) {
  Text text(prefix);
  text += std::to_string(n);
  return text;
}

class UrlListTest : public testing::Test {
 protected:
  std::vector<Text> Column0() const {
    std::vector<Text> rows;
    for (int i = 0; i < list_.RowCount(); ++i) rows.push_back(list_.GetCell(i, 0));
    return rows;
  }
  // Relies on a position past the end being an append: the first row goes in at 1 while the list
  // is empty and lands at 0.
  void Fill(std::initializer_list<const char*> urls) {
    list_.Clear();
    for (const char* url : urls) list_.InsertRow(list_.RowCount() + 1, url);
  }

  UrlList list_;
};

// position is what the caller asks for, index is where the row must land and what InsertRow must
// return. They differ when the position is out of range: -1 with two rows gives 2.
struct InsertCase {
  const char* name;
  std::vector<const char*> before;
  int position;
  int index;
  std::vector<Text> after;
};

TEST_F(UrlListTest, InsertRowPositions) {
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
    list_.Clear();
    for (const char* url : c.before) list_.InsertRow(-1, url);
    EXPECT_EQ(list_.InsertRow(c.position, "x"), c.index);
    EXPECT_EQ(Column0(), c.after);
    EXPECT_EQ(list_.GetCell(c.index, 1), "");
    EXPECT_EQ(list_.GetCell(c.index, 2), "");
  }
}

TEST_F(UrlListTest, ImportCounterAppendsInSourceOrder) {
  list_.Clear();
  // The counter starts at 1, so each position is one past the current count: 2 is asked for while
  // one row exists, and the row lands at index 1.
  for (int i = 1; i <= 4; ++i) list_.InsertRow(i, Numbered("u", i));
  EXPECT_EQ(Column0(), (std::vector<Text>{"u1", "u2", "u3", "u4"}));
  list_.Clear();
  EXPECT_EQ(list_.RowCount(), 0);
}

TEST_F(UrlListTest, MissingRowsAndColumnsReadEmptyAndChangeNothing) {
  Fill({"a", "b", "c"});
  // Each pair has one bad co-ordinate and one good one, so the row and column limits are tested
  // separately, just outside both ends.
  struct {
    int row, column;
  } const missing[] = {{99, 0}, {3, 0}, {-1, 0}, {0, 3}, {0, -1}};
  for (const auto& m : missing) {
    SCOPED_TRACE(testing::Message() << m.row << "," << m.column);
    EXPECT_EQ(list_.GetCell(m.row, m.column), "");
    list_.SetCell(m.row, m.column, "changed");
  }
  EXPECT_EQ(list_.RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(list_.GetCell(row, 1), "");
    EXPECT_EQ(list_.GetCell(row, 2), "");
  }
  EXPECT_EQ(Column0(), (std::vector<Text>{"a", "b", "c"}));
}

TEST_F(UrlListTest, CellsKeepAnyLengthAndCanBeEmptied) {
  Fill({"a"});
  const Text longCell = testsupport::Gbk(u8"校验通过") + Text(5000, 'z') + testsupport::Gbk(u8"尾");
  // The 5000 z's alone pass this bound, whatever the encoded size of the two ends.
  ASSERT_GT(longCell.size(), 512u);
  list_.SetCell(0, 2, longCell);
  EXPECT_EQ(list_.GetCell(0, 2), longCell);
  list_.SetCell(0, 2, "");
  EXPECT_EQ(list_.GetCell(0, 2), "");
  list_.SetCell(0, 0, "http://site.quenlo.test/new");
  EXPECT_EQ(list_.GetCell(0, 0), "http://site.quenlo.test/new");
}

// Counts how the list told its view of changes.
class ChangeCounter final : public UrlList::Observer {
 public:
  void OnRowCountChanged(int count) override { counts.push_back(count); }
  void OnRowChanged(int) override { ++rowCalls; }
  void OnRowsChanged(int first, int last) override {
    ++batchCalls;
    changed = {first, last};
  }
  std::vector<int> counts;
  int rowCalls = 0;
  int batchCalls = 0;
  // No real row range, so a batch that was never told cannot look like one.
  std::pair<int, int> changed{-1, -1};
};

TEST_F(UrlListTest, SetCellsChangesEveryCellAndTellsTheViewOnce) {
  Fill({"http://site.quenlo.test/0", "http://site.quenlo.test/1", "http://site.quenlo.test/2"});
  ChangeCounter counter;
  list_.SetObserver(&counter);
  // The last two cells lie outside the list and must be skipped. The range told is then rows 0 to
  // 2, both included; counting row 9 would stretch it.
  const UrlList::CellText cells[] = {
      {0, 1, "校验通过"}, {0, 2, "提交成功"}, {2, 2, "未提交"}, {9, 2, "nowhere"}, {1, 7, "no such column"}};
  list_.SetCells(cells);
  list_.SetCells({});  // nothing changed: nothing told
  list_.SetObserver(nullptr);
  EXPECT_EQ(list_.GetCell(0, 1), "校验通过");
  EXPECT_EQ(list_.GetCell(0, 2), "提交成功");
  EXPECT_EQ(list_.GetCell(1, 2), "");
  EXPECT_EQ(list_.GetCell(2, 2), "未提交");
  EXPECT_EQ(list_.RowCount(), 3);
  EXPECT_EQ(counter.batchCalls, 1);
  EXPECT_EQ(counter.changed, (std::pair<int, int>{0, 2}));
  EXPECT_EQ(counter.rowCalls, 0);
}

struct KeyCase {
  const char* name;
  // A plain function pointer, so the lambdas capture nothing and get the list as an argument.
  void (*change)(UrlList&);
  bool keysStillName;  // the keys taken before the change name their rows after it
};

// An insertion in the middle ends even the key of row 0, which did not move, and refilling with
// equal texts revives none. A key therefore follows neither position nor text.
TEST_F(UrlListTest, AKeyNamesItsRowUntilTheRowsMove) {
  const KeyCase cases[] = {
      {"a cell written", [](UrlList& l) { l.SetCell(1, 2, "提交成功"); }, true},
      {"many cells written", [](UrlList& l) { l.SetCells(std::vector<UrlList::CellText>{{0, 1, "x"}}); }, true},
      {"a row appended", [](UrlList& l) { l.InsertRow(-1, "http://site.quenlo.test/new"); }, true},
      {"a row inserted first", [](UrlList& l) { l.InsertRow(0, "http://site.quenlo.test/new"); }, false},
      {"a row inserted in the middle", [](UrlList& l) { l.InsertRow(1, "http://site.quenlo.test/new"); }, false},
      {"cleared", [](UrlList& l) { l.Clear(); }, false},
      {"cleared and filled with the same rows", [](UrlList& l) {
         l.Clear();
         for (int i = 0; i < 3; ++i) l.InsertRow(-1, Numbered("http://site.quenlo.test/", i));
       }, false},
      {"replaced", [](UrlList& l) {
         PackedTexts rows;
         rows.Add("http://site.quenlo.test/b0");
         l.Replace(rows);
       }, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    list_.Clear();
    for (int i = 0; i < 3; ++i) list_.InsertRow(-1, Numbered("http://site.quenlo.test/", i));
    // Taken anew for each case, because the Clear above ends earlier keys.
    const RowKey keys[] = {list_.KeyOf(0), list_.KeyOf(1), list_.KeyOf(2)};
    c.change(list_);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(list_.RowOf(keys[row]), c.keysStillName ? row : -1) << row;
  }
}

TEST_F(UrlListTest, KeysOfRowsThatAreNotThereNameNone) {
  Fill({"a", "b"});
  EXPECT_EQ(list_.RowOf(list_.KeyOf(2)), -1);
  EXPECT_EQ(list_.RowOf(list_.KeyOf(-1)), -1);
  EXPECT_EQ(list_.RowOf(RowKey{}), -1);
}

TEST_F(UrlListTest, ReplaceFillsInOrderAndTellsTheView) {
  Fill({"old"});
  // Gives the old row a result, so the empty cell checked later proves that Replace does not carry
  // it over to the new row 0.
  list_.SetCell(0, 2, "提交成功");
  ChangeCounter counter;
  list_.SetObserver(&counter);
  PackedTexts rows;
  for (int i = 0; i < 4; ++i) rows.Add(Numbered("http://site.quenlo.test/", i));
  list_.Replace(rows);
  list_.SetObserver(nullptr);
  EXPECT_EQ(Column0(), (std::vector<Text>{"http://site.quenlo.test/0", "http://site.quenlo.test/1",
                                          "http://site.quenlo.test/2", "http://site.quenlo.test/3"}));
  EXPECT_EQ(list_.GetCell(0, 2), "");
  // The view hears 0 first, then 4 once for all the new rows, not once per row.
  EXPECT_EQ(counter.counts, (std::vector<int>{0, 4}));
  list_.Replace(PackedTexts());
  EXPECT_EQ(list_.RowCount(), 0);
}

}  // namespace
