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
std::future<ClaimResult> ClaimOnAnotherThread(UrlClaims& claims, const char* url, std::atomic<bool>& started) {
  return std::async(std::launch::async, [&claims, url, &started] {
    started = true;
    return claims.Claim(url);
  });
}

TEST(UrlClaims, RowWaitsForTheSameUrlAndSendsNothingWhenItWasAccepted) {
  UrlClaims claims;
  ASSERT_EQ(claims.Claim("http://a/1"), kClaimed);
  std::atomic<bool> started{false};
  auto waiting = ClaimOnAnotherThread(claims, "http://a/1", started);
  while (!started) std::this_thread::yield();
  // Still held: the second row has not gone on.
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
  claims.Release("http://a/1", true);
  EXPECT_EQ(waiting.get(), kAccepted);
  EXPECT_EQ(claims.InFlight(), 0u);
}

TEST(UrlClaims, RowWaitsForTheSameUrlAndTakesItOverWhenItWasNotAccepted) {
  UrlClaims claims;
  ASSERT_EQ(claims.Claim("http://a/1"), kClaimed);
  std::atomic<bool> started{false};
  auto waiting = ClaimOnAnotherThread(claims, "http://a/1", started);
  while (!started) std::this_thread::yield();
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
  claims.Release("http://a/1", false);
  EXPECT_EQ(waiting.get(), kClaimed);
  EXPECT_EQ(claims.InFlight(), 1u);  // now the second row's
}

TEST(UrlClaims, OtherUrlDoesNotWait) {
  UrlClaims claims;
  ASSERT_EQ(claims.Claim("http://a/1"), kClaimed);
  std::atomic<bool> started{false};
  auto other = ClaimOnAnotherThread(claims, "http://a/2", started);
  EXPECT_EQ(other.get(), kClaimed);
}

}  // namespace
