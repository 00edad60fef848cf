// Finding a process's message boxes, reading them and pressing their first button.
#include "harness/MessageBoxWatcher.h"

#include <algorithm>

#include "harness/ProgramRun.h"

namespace testsupport {

MessageBoxWatcher::MessageBoxWatcher(DWORD processId)
    : processId_(processId ? processId : ::GetCurrentProcessId()), thread_([this] { Run(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  stop_ = true;
  thread_.join();
}

std::vector<SeenMessageBox> MessageBoxWatcher::Seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

bool MessageBoxWatcher::WaitFor(std::size_t count, DWORD timeoutMs) const {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < timeoutMs) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (seen_.size() >= count) return true;
    }
    ::Sleep(20);
  }
  return false;
}

void MessageBoxWatcher::Run() {
  std::vector<HWND> answered;
  while (!stop_) {
    for (HWND box : TopLevelWindowsOf(processId_)) {
      if (ClassNameOf(box) != L"#32770" || !::IsWindowVisible(box)) continue;
      if (std::find(answered.begin(), answered.end(), box) != answered.end()) continue;
      SeenMessageBox seen;
      seen.caption = WindowTextOf(box);
      // The message text is the static control with id 0xFFFF. The icon is a static
      // with id 0x14 on Windows and 0x440 under Wine.
      if (HWND text = ::GetDlgItem(box, 0xFFFF)) seen.text = WindowTextOf(text);
      const LRESULT hand = reinterpret_cast<LRESULT>(::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND)));
      for (const int id : {0x14, 0x440}) {
        if (HWND icon = ::GetDlgItem(box, id)) seen.hasErrorIcon |= ::SendMessageW(icon, STM_GETICON, 0, 0) == hand;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(seen);
      }
      answered.push_back(box);
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    ::Sleep(20);
  }
}

}  // namespace testsupport
