// A driver for the system's Save As dialog while the test's own window runs it in a
// modal loop, and for the message boxes around it.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <string>
#include <vector>

#include "harness/TestSupport.h"
#include "harness/WindowWatcher.h"

namespace uitest {

using testsupport::ClassNameOf;
using testsupport::WindowTextOf;
using testsupport::WindowWatcher;

// Drives a Save As dialog (the export's, the key file's): records the name and folder
// it offers, then types a path and presses Save, or presses Cancel. Message boxes are
// recorded and answered (Yes where they ask).
class SaveAsDriver {
 public:
  explicit SaveAsDriver(std::wstring path) : path_(std::move(path)), watcher_(L"#32770", [this](HWND w) { Act(w); }) {}

  std::wstring offeredName, offeredFolder;
  std::vector<std::wstring> messages;
  int dialogs = 0;

 private:
  static HWND NameBox(HWND dialog) {
    for (const int id : {cmb13, edt1}) {
      HWND box = ::GetDlgItem(dialog, id);
      if (!box) continue;
      if (ClassNameOf(box) == L"ComboBox") box = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
      if (box) return box;
    }
    return nullptr;
  }
  void Act(HWND w) {
    if (HWND text = ::GetDlgItem(w, 0xFFFF)) {
      messages.push_back(WindowTextOf(text));
      const int answer = ::GetDlgItem(w, IDYES) ? IDYES : IDOK;
      ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(w, answer)));
      return;
    }
    HWND name = nullptr;
    for (int i = 0; i < 100 && !(name = NameBox(w)); ++i) ::Sleep(20);
    ++dialogs;
    if (!name) return;
    // The dialog fills its boxes as it starts; it answers a message once it has.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer);
    offeredName = WindowTextOf(name);
    wchar_t folder[MAX_PATH] = {};
    ::SendMessageW(w, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    offeredFolder = folder;
    const int button = path_.empty() ? IDCANCEL : IDOK;
    if (!path_.empty()) ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path_.c_str()));
    ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(w, button)));
  }

  std::wstring path_;
  WindowWatcher watcher_;
};

}  // namespace uitest
