// The program's one window: the address boxes, the buttons, the URL list and the drop
// component, laid out at fixed client positions.
#pragma once

#include <windows.h>

#include "app/Text.h"
#include "ui/UrlList.h"
#include "ui/UrlListView_win.h"

class MainWindow final : public UrlList::Observer {
 public:
  // The controls' ids, for WM_COMMAND and for finding them with GetDlgItem.
  enum ControlId : int {
    kId透明标签1 = 1001,
    kId编辑框_接口地址,
    kId透明标签2,
    kId编辑框_XML地址,
    kId按钮2,
    kId超级列表框1,
    kId按钮1,
    kId拖放对象1,
    kId按钮3,
  };

  MainWindow() = default;
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and its controls, centred; the created event runs inside.
  bool Create();
  void Show(int showCommand);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }

  [[nodiscard]] Text EndpointText() const;
  void SetEndpointText(std::string_view text);
  [[nodiscard]] Text SitemapAddressText() const;
  void SetSitemapAddressText(std::string_view text);

  // The window that exists now, or null.
  static MainWindow* Current();
  // The push-endpoint box's text, from any thread (carried to the UI thread); empty
  // once the window is gone.
  [[nodiscard]] static Text ReadEndpointFromAnyThread();

  // UrlList::Observer: the list view follows the rows.
  void OnRowCountChanged(int count) override;
  void OnRowChanged(int row) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool CreateControls();
  void OnCommand(int id, int code);
  void SyncListView();

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;  // the window's own font, the one its controls use
  HWND 透明标签1 = nullptr;
  HWND 编辑框_接口地址 = nullptr;
  HWND 透明标签2 = nullptr;
  HWND 编辑框_XML地址 = nullptr;
  HWND 按钮2 = nullptr;
  UrlListView 超级列表框1;
  HWND 按钮1 = nullptr;
  HWND 拖放对象1 = nullptr;
  HWND 按钮3 = nullptr;

  // A fill of many rows is shown in one step once the filling handler has returned.
  bool listSyncPosted_ = false;
  bool listReplaced_ = false;
};
