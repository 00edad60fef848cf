// Entry of every test program.
#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#ifdef _WIN32
  // Once the cases have reported, the process ends at once: under Wine the usual exit
  // (every library's detach, the display connection's teardown) at times hangs after the
  // last case on a loaded machine, and the suite's time limit would then fail a test
  // that passed.
  std::fflush(stdout);
  std::fflush(stderr);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}
