// A test case run again inside a Wine virtual desktop of its own, for cases that need
// what only a desktop gives: Wine draws a captioned window's frame itself only inside a
// virtual desktop (on the test display it leaves the frame to a window manager, and
// there is none), so only there do the caption's buttons and edges take the pointer;
// and no other test's windows stand on such a desktop, nor does its pointer move there.
#pragma once

#include <string>

namespace testsupport {

// True in the case's own run inside the desktop; a case that is not there calls
// RunCaseInADesktop with its own name and returns.
[[nodiscard]] bool InCaseDesktop();

// Runs this test program again, with only the named case ("Suite.Case"), inside a new
// virtual desktop of the screen's size, and fails the calling case unless that run
// reports the case passed. Every process of the run is gone when it returns. Cases of
// any program of the test run take their desktops one after another.
void RunCaseInADesktop(const std::wstring& caseName);

}  // namespace testsupport
