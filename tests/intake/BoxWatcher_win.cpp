// Finding this process's message boxes, reading them and pressing OK.
#include "intake/BoxWatcher.h"

#include <algorithm>

namespace intaketest {
namespace {

std::wstring TextOf(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  // The length asked for first is only an upper estimate, so the string is cut to the count really
  // copied. A window that has gone gives an empty text.
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), n + 1)));
  return text;
}

bool ShowsErrorIcon(HWND box) {
  // System icons are shared, so loading the icon again gives the same handle and comparing handles
  // is enough.
  const LRESULT hand = reinterpret_cast<LRESULT>(::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND)));
  for (const int id : {0x14, 0x440}) {  // Windows' icon control, Wine's
    if (const HWND icon = ::GetDlgItem(box, id)) {
      if (::SendMessageW(icon, STM_GETICON, 0, 0) == hand) return true;
    }
  }
  return false;
}

}  // namespace

// Run starts at once on the new thread and uses stop_, mutex_ and seen_, so these must be
// initialised before thread_.
BoxWatcher::BoxWatcher() : thread_([this] { Run(); }) {}

BoxWatcher::~BoxWatcher() {
  // Set before the join: Run leaves its loop only when it sees this flag.
  stop_ = true;
  thread_.join();
}

std::vector<SeenBox> BoxWatcher::Seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

void BoxWatcher::Run() {
  // A box can stay visible for some rounds after its OK was posted. Remembering the handle keeps
  // it from being recorded and answered twice.
  std::vector<HWND> answered;
  while (!stop_) {
    struct Search {
      DWORD pid;
      std::vector<HWND> boxes;
    } search{::GetCurrentProcessId(), {}};
    ::EnumWindows(
        [](HWND hwnd, LPARAM p) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(hwnd, &pid);
          wchar_t cls[16] = {};
          ::GetClassNameW(hwnd, cls, 16);
          if (pid == s->pid && ::lstrcmpW(cls, L"#32770") == 0 && ::IsWindowVisible(hwnd)) s->boxes.push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.boxes) {
      if (std::find(answered.begin(), answered.end(), box) != answered.end()) continue;
      SeenBox seen{TextOf(box), {}, ShowsErrorIcon(box)};
      if (HWND text = ::GetDlgItem(box, 0xFFFF)) seen.text = TextOf(text);
      {
        // The entry is stored before OK is posted, so once the box has closed in response, Seen()
        // already contains it.
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(seen);
      }
      answered.push_back(box);
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    ::Sleep(10);
  }
}

}  // namespace intaketest
