// The program's one window: the address boxes, the buttons and the URL list.
#pragma once

#include <windows.h>

#include "app/Text.h"

class MainWindow {
 public:
  MainWindow() = default;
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

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void CreateControls();

  HWND hwnd_ = nullptr;
  HWND 编辑框_接口地址 = nullptr;
  HWND 编辑框_XML地址 = nullptr;
};
