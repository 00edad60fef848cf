// Drives a running quenlo.exe from outside, as a user would: types into its boxes,
// presses its buttons, reads its list and answers its message boxes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/WinHandles_win.h"
#include "harness/MessageBoxWatcher.h"
#include "harness/ProgramRun.h"

namespace e2e {

class ProgramDriver {
 public:
  // Copies quenlo.exe into folder, starts it there and finds its window and controls.
  // With copy false the quenlo.exe already in folder is started.
  explicit ProgramDriver(const std::wstring& folder, bool copy = true,
                         testsupport::Processors processors = testsupport::Processors::kOne);
  ~ProgramDriver();
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  [[nodiscard]] bool ready() const { return list_ != nullptr && start_ != nullptr; }
  [[nodiscard]] HWND window() const { return window_; }
  [[nodiscard]] DWORD processId() const { return program_.processId(); }

  void SetEndpoint(const std::wstring& text);
  void SetSitemapAddress(const std::wstring& text);
  [[nodiscard]] std::wstring Endpoint() const;
  // Presses a button the way a click does; returns at once, the program handles it.
  void PressStart();
  void PressFetch();
  // Fills the list from a sitemap: types the address, presses "获取数据" and answers
  // the count message. The row count afterwards, or -1 when no message came.
  int FetchSitemap(const std::wstring& address);

  // Drags files from this process onto the program's list with OLE, as a file manager
  // does, and drops them as a copy; success when the program took the drop, else what
  // the drag saw. Returns once the program's drop handler has returned (a box it shows
  // is answered meanwhile).
  testing::AssertionResult DropFiles(const std::vector<std::wstring>& paths);
  // Whether a button can be pressed now.
  [[nodiscard]] bool StartEnabled() const { return ::IsWindowEnabled(start_) != FALSE; }
  [[nodiscard]] bool FetchEnabled() const { return ::IsWindowEnabled(fetch_) != FALSE; }

  // The start button's caption now: "启动", or "停止 done/total" while a batch runs.
  [[nodiscard]] std::wstring StartCaption() const;
  // The fetch button's: "获取数据", or "取消 done/total" while a fetch runs.
  [[nodiscard]] std::wstring FetchCaption() const;
  // An item of the list's menu chosen (ResultsMenu's command ids); returns at once.
  void ChooseMenuItem(int id);
  // Enter typed in the sitemap box; returns at once.
  void PressEnterInSitemapBox();
  // The help button pressed: its box is a later event than every message posted before.
  void PressHelp();
  // Waits for the summary box of the batch the last PressStart began (it shows when
  // the batch has ended); false on time-out.
  bool WaitForBatchEnd(DWORD timeoutMs) const;
  // The summary boxes seen so far ("批量提交结束：...", a check's "校验结束：...", or
  // after a refused site or token "接口拒绝了本站点或 token，已停止：..."), oldest first.
  [[nodiscard]] std::vector<std::wstring> Summaries() const;

  [[nodiscard]] int RowCount() const;
  // A cell of the list, read through memory in the program's own process.
  [[nodiscard]] std::wstring Cell(int row, int column) const;
  // The same for another list view of the program's (its history window's tables).
  [[nodiscard]] std::wstring ListCell(HWND list, int row, int column) const;
  // The program's history window ("推送记录") once it shows, or null.
  [[nodiscard]] HWND HistoryWindow() const;
  // Polls until done() holds; false on time-out.
  bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) const;
  // Waits until every row's column 2 holds something.
  bool WaitForAllResults(DWORD timeoutMs) const;

  // Asks the window to close and waits for the process to end.
  bool Close(DWORD timeoutMs = 30000);
  void PostClose();
  bool WaitForExit(DWORD timeoutMs);
  [[nodiscard]] bool Exited() const;
  [[nodiscard]] DWORD ExitCode() const;
  // Ends the process at once, as a crash or the task manager would.
  void Kill();

  [[nodiscard]] std::vector<testsupport::SeenMessageBox> MessagesSeen() const { return watcher_->Seen(); }

  // The program's private memory in bytes (what it committed for itself; under Wine
  // its resident set), and the count of its open handles (under Wine counted in the
  // system's handle table); 0 when the system does not tell.
  [[nodiscard]] std::size_t PrivateBytes() const;
  [[nodiscard]] DWORD HandleCount() const;

 private:
  HWND ButtonWithCaption(const std::wstring& caption) const;
  void Press(HWND button);

  testsupport::RunningProgram program_;
  UniqueHandleW32 process_;  // our own handle, for waiting, killing and remote memory
  HWND window_ = nullptr;
  HWND endpoint_ = nullptr;
  HWND sitemap_ = nullptr;
  HWND start_ = nullptr;
  HWND fetch_ = nullptr;
  HWND help_ = nullptr;
  HWND list_ = nullptr;
  std::unique_ptr<testsupport::MessageBoxWatcher> watcher_;
  std::size_t summariesAtPress_ = 0;
};

// Threads of a process right now, and the CPU time (user + kernel, in 100 ns units) of
// its first thread, the one that runs the window.
[[nodiscard]] int ThreadCount(DWORD processId);
// For each thread of a process, the module its start routine lies in ("quenlo.exe" for
// the program's own threads, a system DLL for the platform's), sorted.
[[nodiscard]] std::vector<std::wstring> ThreadOrigins(DWORD processId);
[[nodiscard]] unsigned long long MainThreadCpu(DWORD processId);

}  // namespace e2e
