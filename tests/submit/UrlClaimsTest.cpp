// The claims on URLs in flight as a table of scripts, and a row waiting for the same
// URL on another worker: it goes on only once that row has ended, and sends nothing
// when that row's push was accepted.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "submit/UrlClaims.h"

namespace {

using namespace std::chrono_literals;

struct Step {
  bool release;  // else TryClaim
  const char* url;
  ClaimResult expected = ClaimResult::kClaimed;  // TryClaim's answer
  bool accepted = false;                         // Release: the push was accepted
};

Step Try(const char* url, ClaimResult expected) { return {false, url, expected}; }
Step Release(const char* url, bool accepted) { return {true, url, ClaimResult::kClaimed, accepted}; }

struct Script {
  const char* name;
  std::vector<Step> steps;
  std::size_t inFlightAfter;
  friend void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }
};

class UrlClaimsScript : public testing::TestWithParam<Script> {};

TEST_P(UrlClaimsScript, AnswersEachClaim) {
  UrlClaims claims;
  const Script& script = GetParam();
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    const Step& step = script.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (step.release) {
      claims.Release(step.url, step.accepted);
    } else {
      EXPECT_EQ(claims.TryClaim(step.url), step.expected);
    }
  }
  EXPECT_EQ(claims.InFlight(), script.inFlightAfter);
}

constexpr auto kClaimed = ClaimResult::kClaimed;
constexpr auto kAccepted = ClaimResult::kAccepted;
constexpr auto kInFlight = ClaimResult::kInFlight;

INSTANTIATE_TEST_SUITE_P(
    Scripts, UrlClaimsScript,
    testing::Values(
        Script{"FreeUrlIsClaimed", {Try("http://a/1", kClaimed)}, 1},
        Script{"SameUrlInFlightIsHeld", {Try("http://a/1", kClaimed), Try("http://a/1", kInFlight)}, 1},
        Script{"OtherUrlsAreIndependent",
               {Try("http://a/1", kClaimed), Try("http://a/2", kClaimed), Try("http://a/1?x", kClaimed)},
               3},
        Script{"UrlsDifferInCase", {Try("http://a/P", kClaimed), Try("http://a/p", kClaimed)}, 2},
        Script{"AcceptedUrlCountsAsLoggedFromThenOn",
               {Try("http://a/1", kClaimed), Release("http://a/1", true), Try("http://a/1", kAccepted),
                Try("http://a/1", kAccepted)},
               0},
        Script{"RejectedUrlMayBeClaimedAgain",
               {Try("http://a/1", kClaimed), Release("http://a/1", false), Try("http://a/1", kClaimed)},
               1},
        Script{"AcceptedStaysAcceptedAfterALaterRejection",
               {Try("http://a/1", kClaimed), Release("http://a/1", true), Release("http://a/1", false),
                Try("http://a/1", kAccepted)},
               0},
        Script{"EmptyUrlIsClaimedLikeAnyOther", {Try("", kClaimed), Try("", kInFlight)}, 1}));

// Claims the URL on another thread; the future tells its answer.
std::future<ClaimResult> ClaimOnAnotherThread(UrlClaims& claims, const char* url, const std::atomic<bool>& stop) {
  return std::async(std::launch::async, [&claims, url, &stop] { return claims.Claim(url, stop); });
}

// Waits until n rows wait in Claim; a row counted there has not returned from it.
bool WaitUntilWaiting(const UrlClaims& claims, std::size_t n) {
  const auto limit = std::chrono::steady_clock::now() + 30s;
  while (claims.Waiting() != n) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

const std::atomic<bool> kNoStop{false};

TEST(UrlClaims, RowWaitsForTheSameUrlAndSendsNothingWhenItWasAccepted) {
  UrlClaims claims;
  ASSERT_EQ(claims.Claim("http://a/1", kNoStop), kClaimed);
  auto waiting = ClaimOnAnotherThread(claims, "http://a/1", kNoStop);
  // Still held: the second row waits.
  ASSERT_TRUE(WaitUntilWaiting(claims, 1));
  EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
  claims.Release("http://a/1", true);
  EXPECT_EQ(waiting.get(), kAccepted);
  EXPECT_EQ(claims.InFlight(), 0u);
  EXPECT_EQ(claims.Waiting(), 0u);
}

TEST(UrlClaims, RowWaitsForTheSameUrlAndTakesItOverWhenItWasNotAccepted) {
  UrlClaims claims;
  ASSERT_EQ(claims.Claim("http://a/1", kNoStop), kClaimed);
  auto waiting = ClaimOnAnotherThread(claims, "http://a/1", kNoStop);
  ASSERT_TRUE(WaitUntilWaiting(claims, 1));
  claims.Release("http://a/1", false);
  EXPECT_EQ(waiting.get(), kClaimed);
  EXPECT_EQ(claims.InFlight(), 1u);  // now the second row's
}

TEST(UrlClaims, OtherUrlDoesNotWait) {
  UrlClaims claims;
  ASSERT_EQ(claims.Claim("http://a/1", kNoStop), kClaimed);
  auto other = ClaimOnAnotherThread(claims, "http://a/2", kNoStop);
  EXPECT_EQ(other.get(), kClaimed);
}

TEST(UrlClaims, AWaitingRowGivesUpAtTheStop) {
  UrlClaims claims;
  std::atomic<bool> stop{false};
  ASSERT_EQ(claims.Claim("http://a/1", stop), kClaimed);
  auto waiting = ClaimOnAnotherThread(claims, "http://a/1", stop);
  ASSERT_TRUE(WaitUntilWaiting(claims, 1));
  stop = true;
  claims.WakeWaiters();
  EXPECT_EQ(waiting.get(), ClaimResult::kCancelled);
  EXPECT_EQ(claims.InFlight(), 1u);  // the first row's only
  // Once stopped, no row takes the URL; once accepted it still counts as logged.
  EXPECT_EQ(claims.Claim("http://a/1", stop), ClaimResult::kCancelled);
  claims.Release("http://a/1", true);
  EXPECT_EQ(claims.Claim("http://a/1", stop), kAccepted);
}

}  // namespace
