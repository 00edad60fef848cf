// The history window ("推送记录"): a window of its own, owned by the main window (it
// closes with it) and not modal, showing what a HistorySource gives: the chart of the
// last 30 days, the days table (日期, 提交成功, 校验不通过, 失败, 剩余额度, newest first),
// the selected day's lines (time, address, outcome), a line that sums the 30 days up,
// and "打开记录文件夹". Laid out from its layout table (HistoryLayout.h) at its DPI and
// size; it can be resized and maximized, never made smaller than its design. Ctrl+C
// (or the tables' menu) copies the selected rows of the table with the focus as
// tab-separated lines. One object holds one window at a time: opening it again brings
// the open one to the front.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <vector>

#include "base/WinHandles_win.h"
#include "ui/ControlKeys_win.h"
#include "ui/HistoryChart_win.h"
#include "ui/HistoryLayout.h"
#include "ui/HistoryModel.h"
#include "ui/TableView_win.h"

class HistoryWindow {
 public:
  // The controls' ids, in the order of the layout table's slots.
  enum ControlId : int {
    kIdChart = 3001,
    kIdDays,
    kIdLines,
    kIdSummary,
    kIdOpenFolder,
  };
  // The tables' menu items.
  enum CommandId : int {
    kIdCopyRows = 3101,
    kIdSelectAll,
  };

  // The source must outlive the object.
  explicit HistoryWindow(HistorySource& source) : source_(source) {}
  ~HistoryWindow();
  HistoryWindow(const HistoryWindow&) = delete;
  HistoryWindow& operator=(const HistoryWindow&) = delete;

  // Opens the window over owner, at its design size, with the source's recent days; an
  // open one is brought to the front (and restored when minimized) instead. False when
  // the window cannot be made.
  bool Open(HWND owner);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] int dpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void ForgetControls();
  bool CreateControls();
  void ShowRecentDays();
  void OnCommand(int id, int code);
  bool OnNotify(NMHDR* header, LRESULT& result);
  void ShowSelectedDay();
  void SelectDay(const HistoryDate& date);
  [[nodiscard]] Text DayCellText(int row, int column) const;
  [[nodiscard]] Text LineCellText(int row, int column) const;
  void CopySelectedRows(const TableView& table);
  void ShowTableMenu(HWND list, LPARAM screenPoint);
  void OpenFolder();
  void RememberFocus();
  void RestoreFocus();

  // Sizes (HistoryWindowLayout_win.cpp).
  [[nodiscard]] HWND ControlAt(layout::history::Slot slot) const;
  [[nodiscard]] layout::Size ExtraRoom() const;
  void UseFontForDpi();
  void CentreOver(HWND owner);
  void LayOut();
  void ResetColumns();
  void OnDpiChanged(int dpi, const RECT& suggested);

  HistorySource& source_;
  HWND hwnd_ = nullptr;
  int dpi_ = layout::kDesignDpi;
  HFONT font_ = nullptr;  // the window's own font, the one its controls use
  UniqueGdiObj dpiFont_;  // the system's font remade for a DPI other than the system's
  HistoryChart chart_;
  TableView days_;
  TableView lines_;
  HWND summary_ = nullptr;
  HWND openFolder_ = nullptr;
  std::array<ControlKeys, 3> keys_;  // the two tables and the button
  HWND lastFocus_ = nullptr;         // the control that had the focus when the window was left

  RecentHistory recent_;                  // days newest first, as the days table shows them
  std::optional<HistoryDate> shownDay_;   // the day whose lines the lines table shows
  std::vector<HistoryLine> shownLines_;
  bool selectionPosted_ = false;          // a selection change waits to be shown
  int linesWidth_ = 0;                    // the lines table's width when its columns last followed it
};
