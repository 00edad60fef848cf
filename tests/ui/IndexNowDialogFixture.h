// The IndexNow settings dialog's cases: the real main window as its owner, and the dialog
// opened over it with the program's own fetch of the key file, run by the case's own
// message loop (or modal, by Run, while another thread drives it).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/KeyFileFetch_win.h"
#include "harness/ProgramRun.h"
#include "harness/TestSupport.h"
#include "ui/IndexNowDialog_win.h"
#include "ui/UiFixture.h"

namespace uitest {

class IndexNowDialogTest : public MainWindowTest {
 protected:
  void TearDown() override {
    dialog_.reset();
    MainWindowTest::TearDown();
  }
  // The dialog over the main window, from these kept values and the list's first URL.
  void OpenDialog(IndexNowFields fields = {}, Text firstListUrl = {}, Text sitemapBox = {}) {
    dialog_ = std::make_unique<IndexNowDialog>(
        IndexNowDialogInput{std::move(fields), std::move(firstListUrl), std::move(sitemapBox), &FetchKeyFile});
    ASSERT_TRUE(dialog_->Open(Main()));
    Pump();
  }
  [[nodiscard]] HWND Dialog() const { return dialog_ ? dialog_->hwnd() : nullptr; }
  [[nodiscard]] HWND Item(int id) const { return ::GetDlgItem(Dialog(), id); }
  [[nodiscard]] std::wstring TextOf(int id) const { return testsupport::WindowTextOf(Item(id)); }
  void Type(int id, const std::wstring& text) {
    ::SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // A press of the button, as a click sends it.
  void Press(int id) {
    Click(id);
    Pump();
  }
  // The click alone: what it does at once, before any message it leads to is handled.
  void Click(int id) { ::SendMessageW(Item(id), BM_CLICK, 0, 0); }

  std::unique_ptr<IndexNowDialog> dialog_;
};

}  // namespace uitest
