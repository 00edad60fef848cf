// The peers' lane of the running test's own: for a case that waits out a time-out beside
// the others, whatever they set or reset meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "PeersClient.h"

namespace e2e {

inline std::string LaneOfThisTest() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return PeersClient::LaneFor(std::string(test->test_suite_name()) + "." + test->name());
}

}  // namespace e2e
