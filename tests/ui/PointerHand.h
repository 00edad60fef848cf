// The pointer moved for real, as a user's hand moves it, on a window's caption and
// frame: its maximize button clicked, its caption double-clicked, its corner dragged.
// A test that uses it holds testsupport::PointerLock, and runs in a desktop of its own
// (harness/DesktopCase.h), where Wine draws the caption and its buttons take the pointer.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "base/WinHandles_win.h"
#include "ui/UiFixture.h"

namespace uitest {

// The pointer, as a user's hand moves it: input events the system routes to whichever
// window is under the pointer, as it routes the mouse's.
inline INPUT Mouse(DWORD flags, POINT at = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    // The system takes a normalized place back to a pixel as place * size / 65536,
    // rounded down; the smallest place that gives the pixel lands on it at any size.
    const LONGLONG cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(at.x) * 65536 + cx - 1) / cx);
    input.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(at.y) * 65536 + cy - 1) / cy);
  }
  return input;
}
inline void Send(std::vector<INPUT> inputs) {
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
inline INPUT MoveTo(POINT at) { return Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at); }
// A press and a release carry their place, as a mouse's own do, and land there even when
// the system's pointer was moved elsewhere since the hand last moved it. In a Wine virtual
// desktop it is: Wine's X11 driver follows each move by moving the display's pointer
// under a pointer grab, and the grab gives the desktop's process a crossing event with
// the display pointer's place from before the move, which that process makes into a move
// back to that place whenever it gets to it. On a loaded machine that was between the
// hand's move and its press, which then landed on the place the hand had left. A move
// back between a press and its release is undone by the release's own move, before the
// button comes up (a caption button's tracking sees the pointer on it again).
inline INPUT PressAt(POINT at) { return Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, at); }
inline INPUT ReleaseAt(POINT at) { return Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, at); }

// The middle of the part of the caption that answers hit (the title bar, its maximize
// button) along the caption's middle line, as the system finds it.
inline std::optional<POINT> PartOfCaption(HWND window, LRESULT hit) {
  RECT r{};
  ::GetWindowRect(window, &r);
  POINT clientTop{0, 0};
  ::ClientToScreen(window, &clientTop);
  const int y = (r.top + clientTop.y) / 2;
  int first = INT_MAX, last = INT_MIN;
  for (int x = r.left; x < r.right; ++x) {
    if (::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != hit) continue;
    first = std::min(first, x);
    last = std::max(last, x);
  }
  if (first > last) return std::nullopt;
  return POINT{(first + last) / 2, y};
}

// Handles this thread's messages until done() holds; false when it has not after 30 s
// (a window on a display that a loaded machine serves slowly takes its time).
inline bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    uitest::Pump();
    if (done()) return true;
    if (::GetTickCount() - start >= 30000) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Waits on another thread than the window's until done() holds; false when it has not
// after 30 s.
inline bool WaitFor(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start >= 30000) return false;
    ::Sleep(10);
  }
  return true;
}

inline SIZE OuterSize(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// A click on the caption's middle button (maximize, or restore while maximized).
inline testing::AssertionResult PressCaptionButton(HWND window) {
  const bool zoomed = ::IsZoomed(window) != FALSE;
  const std::optional<POINT> button = PartOfCaption(window, HTMAXBUTTON);
  if (!button) return testing::AssertionFailure() << "the caption has no maximize button";
  Send({PressAt(*button), ReleaseAt(*button)});
  if (!PumpUntil([&] { return (::IsZoomed(window) != FALSE) != zoomed; })) {
    return testing::AssertionFailure() << "the click on the caption's button changed nothing";
  }
  return testing::AssertionSuccess();
}
inline testing::AssertionResult DoubleClickCaption(HWND window) {
  const bool zoomed = ::IsZoomed(window) != FALSE;
  const std::optional<POINT> caption = PartOfCaption(window, HTCAPTION);
  if (!caption) return testing::AssertionFailure() << "the window has no caption";
  Send({PressAt(*caption), ReleaseAt(*caption), PressAt(*caption), ReleaseAt(*caption)});
  if (!PumpUntil([&] { return (::IsZoomed(window) != FALSE) != zoomed; })) {
    return testing::AssertionFailure() << "the double click on the caption changed nothing";
  }
  return testing::AssertionSuccess();
}
// Drags the lower right corner by step pixels across and down, twice, as a quick hand
// moves it: each step is more than the gap between the list and the buttons below it.
// The hand moves once the window's thread is sizing it (the sizing takes the press's
// place as the place grabbed), and waits for the window to follow each step, by as much
// as the pointer moved, before it makes the next. Each of its waits gives up after 30 s,
// so the drag ends within three of them.
inline testing::AssertionResult DragCorner(HWND window, int step) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const POINT corner{r.right - 2, r.bottom - 2};
  if (::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)) != HTBOTTOMRIGHT) {
    return testing::AssertionFailure() << "the window has no corner to drag";
  }
  const SIZE from = OuterSize(window);
  const DWORD uiThread = ::GetCurrentThreadId();
  bool followed = true;
  auto hand = [&] {
    Send({PressAt(corner)});
    followed = WaitFor([&] {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      return ::GetGUIThreadInfo(uiThread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
    });
    POINT at = corner;
    for (int i = 1; i <= 2 && followed; ++i) {
      at = {corner.x + i * step, corner.y + i * step};
      Send({MoveTo(at)});
      const SIZE to{from.cx + i * step, from.cy + i * step};
      followed = WaitFor([&] {
        const SIZE now = OuterSize(window);
        return now.cx == to.cx && now.cy == to.cy;
      });
    }
    Send({ReleaseAt(at)});
  };
  const UniqueHandleW32 thread = uitest::StartThread(&hand);
  if (!thread || !uitest::PumpUntilDone(thread.get(), 100000)) {
    return testing::AssertionFailure() << "the drag did not end";
  }
  uitest::Pump();
  if (!followed) return testing::AssertionFailure() << "the window did not follow the dragged corner";
  return testing::AssertionSuccess();
}

}  // namespace uitest
