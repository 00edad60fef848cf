// Entry of every test program.
#include <gtest/gtest.h>

#ifdef _WIN32
#include "harness/ProcessExit.h"
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Kept until after the wait, so the exit code still tells the tests' outcome.
  const int result = RUN_ALL_TESTS();
#ifdef _WIN32
  testsupport::WaitForThreadsToStart();
#endif
  return result;
}
