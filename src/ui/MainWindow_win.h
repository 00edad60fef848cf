// The program's one window: the address boxes, the buttons, the URL list and the drop
// component, laid out from the layout table at the window's DPI and size (it can be
// resized and maximized, never made smaller than its design). It knows none of the
// work behind its buttons: whoever makes it hands it its handlers.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/WinHandles_win.h"
#include "ui/CellTips_win.h"
#include "ui/ControlKeys_win.h"
#include "ui/FileDropTarget_win.h"
#include "ui/ResultRows.h"
#include "ui/ResultsMenu_win.h"
#include "ui/TaskbarProgress_win.h"
#include "ui/UrlList.h"
#include "ui/UrlListView_win.h"
#include "ui/WindowLayout.h"

class MainWindow;

// What the window runs for its events; an empty one does nothing. All run on the UI thread.
struct MainWindowHandlers {
  std::function<void(MainWindow&)> onCreated;  // the controls exist, the window is not shown yet
  std::function<void()> onDestroying;          // the window and its controls still exist
  std::function<void()> onStart;               // the start button ("启动")
  std::function<void()> onFetch;               // the fetch button ("获取数据")
  std::function<void()> onHelp;                // the instructions button ("说明")
  // Enter in the sitemap box; empty: a press of the fetch button while it can be pressed.
  std::function<void()> onSitemapEnter;
  // The list's paste (Ctrl+V and "粘贴网址"); the handler reads the clipboard itself.
  std::function<void()> onPaste;
  // "只校验（不推送）" in the list's menu, offered while the list has rows and
  // checkOnlyAllowed (when given) says a check could start.
  std::function<void()> onCheckOnly;
  std::function<bool()> checkOnlyAllowed;
  // "推送记录…", the last item of the list's menu, offered whenever it is given: the
  // history window's owner opens it (or brings the open one to the front).
  std::function<void()> onHistory;
  // "IndexNow 设置…", just before it, offered whenever it is given: its owner opens the
  // dialog (and shows or hides the IndexNow column by what it saved).
  std::function<void()> onIndexNowSettings;
  // Which rows "复制 IndexNow 未提交的网址" copies (the item is there while the IndexNow
  // column is).
  RowTest indexNowLeft;
  // Files dropped on the window (once the drop target is registered), full paths.
  std::function<void(const std::vector<std::wstring>&)> onFilesDropped;
  RowSucceededTest rowSucceeded;               // which column-2 texts need no retry
};

class MainWindow final : public UrlList::Observer {
 public:
  // The controls' ids, for WM_COMMAND and for finding them with GetDlgItem, in the
  // order the controls are made: the order of the layout table's slots.
  enum ControlId : int {
    kIdEndpointLabel = 1001,
    kIdEndpointEdit,
    kIdSitemapLabel,
    kIdSitemapEdit,
    kIdFetchButton,
    kIdUrlList,
    kIdStartButton,
    kIdDropArea,
    kIdHelpButton,
  };

  explicit MainWindow(MainWindowHandlers handlers = {}) : handlers_(std::move(handlers)) {}
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and its controls, centred at its design size; the created event
  // runs inside.
  bool Create();
  // Shows the window; a normal show of a window whose kept place was maximized shows
  // it maximized.
  void Show(int showCommand);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  // The DPI the window is laid out at.
  [[nodiscard]] int dpi() const { return dpi_; }

  // The window's place to keep between runs (WindowPlace.h): its normal position and
  // size and whether it is maximized.
  [[nodiscard]] Text KeptPlace() const;
  // Puts the window at a kept place before it is shown, when the value is good and the
  // place is on a monitor that exists; otherwise it stays centred.
  void RestorePlace(std::string_view kept);

  [[nodiscard]] Text EndpointText() const;
  void SetEndpointText(std::string_view text);
  [[nodiscard]] Text SitemapAddressText() const;
  void SetSitemapAddressText(std::string_view text);
  void EnableFetchButton(bool enable);
  void EnableStartButton(bool enable);
  // The start button's caption ("启动", or the stop with the batch's progress).
  void SetStartCaption(std::string_view text);
  // The fetch button's caption ("获取数据", or the cancel with the fetch's progress).
  void SetFetchCaption(std::string_view text);
  // The batch's progress on the taskbar button; a total of 0 takes it off.
  void ShowTaskbarProgress(int done, int total);

  // The rows the list shows; the window's own, changed on the UI thread only.
  [[nodiscard]] UrlList& rows() { return rows_; }
  [[nodiscard]] const UrlList& rows() const { return rows_; }

  // The list's fourth column, "IndexNow", shown while IndexNow is on: shown or hidden,
  // every column takes the layout's width again.
  void ShowIndexNowColumn(bool shown);
  [[nodiscard]] bool IndexNowColumnShown() const { return indexNowShown_; }

  // Files dropped anywhere on the window (its controls included) go to onFilesDropped
  // from now on; false when OLE refuses.
  bool RegisterDropTarget();
  void RevokeDropTarget();

  // UrlList::Observer: the list view follows the rows.
  void OnRowCountChanged(int count) override;
  void OnRowChanged(int row) override;
  void OnRowsChanged(int first, int last) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool CreateControls();
  // The layout at the window's DPI and size (MainWindowLayout_win.cpp).
  // The member that holds a slot's control; null for the list, which its view holds.
  [[nodiscard]] static HWND MainWindow::* ControlField(layout::Slot slot);
  [[nodiscard]] HWND ControlAt(layout::Slot slot) const;
  [[nodiscard]] layout::Size ExtraRoom() const;
  void UseFontForDpi();
  void CentreAtDesignSize();
  void LayOut();
  void ResetColumns();
  void OnSized(WPARAM kind);
  void RememberPlace();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnCommand(int id, int code);
  void SyncListView();

  static void Run(const std::function<void()>& handler);

  // The list's menu and tips and the controls' keys (MainWindowResults_win.cpp).
  bool AttachResultParts();
  void RememberFocus();
  void RestoreFocus();

  MainWindowHandlers handlers_;
  UrlList rows_;
  HWND hwnd_ = nullptr;
  int dpi_ = layout::kDesignDpi;
  HFONT font_ = nullptr;  // the window's own font, the one its controls use
  UniqueGdiObj dpiFont_;  // the system's font remade for a DPI other than the system's
  HWND endpointLabel_ = nullptr;
  HWND endpointEdit_ = nullptr;
  HWND sitemapLabel_ = nullptr;
  HWND sitemapEdit_ = nullptr;
  HWND fetchButton_ = nullptr;
  UrlListView urlList_;
  HWND startButton_ = nullptr;
  HWND dropArea_ = nullptr;
  HWND helpButton_ = nullptr;

  ResultsMenu resultsMenu_;
  CellTips cellTips_;
  std::array<ControlKeys, 6> keys_;  // one per control that takes the focus
  HWND lastFocus_ = nullptr;         // the control that had the focus when the window was left
  TaskbarProgress taskbar_;
  FileDropTarget dropTarget_;
  Text startCaption_;
  Text fetchCaption_;

  bool indexNowShown_ = false; // the list has IndexNow's column
  int listWidth_ = 0;          // the list's width when the columns last followed it
  RECT normalRect_{};          // the window's rect when last neither maximized nor minimized
  bool maximized_ = false;     // maximized when last not minimized
  bool showMaximized_ = false; // the kept place was maximized

  // A fill of many rows is shown in one step once the filling handler has returned.
  bool listSyncPosted_ = false;
  bool listReplaced_ = false;
};
