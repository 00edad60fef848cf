// What an IndexNow endpoint's answer means for the rows of its request, and how long a
// "429 too many requests" is waited out before the request goes again. Pure.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "base/Text.h"
#include "submit/IndexNowReport.h"

// A request that got 429 goes again at most this many times.
inline constexpr int kIndexNowRetries = 3;
// A Retry-After longer than this is not waited out: the rows keep the 429 text.
inline constexpr std::chrono::seconds kIndexNowLongestWait{60};

struct IndexNowVerdict {
  IndexNowOutcome outcome = IndexNowOutcome::kFailed;
  Text text;  // the rows' fourth column
};

// The answer's meaning: 200 kSubmitted, 202 kReceived, every other status kFailed with
// its words ("IndexNow 拒绝：请求格式错误 (400)" and the others of IndexNowReport.h, the
// status line for one they do not name); status 0 (no answer came whole) kFailed with
// "IndexNow 未提交：" and the network's failure text.
[[nodiscard]] IndexNowVerdict IndexNowVerdictOf(int status, std::string_view statusText);

// The wait before the retry-th retry (1 to kIndexNowRetries) of a request answered 429:
// the Retry-After header's whole seconds when it holds them (nothing else around them),
// else 2, 4 and 8 seconds. None when Retry-After asks for more than
// kIndexNowLongestWait.
[[nodiscard]] std::optional<std::chrono::seconds> IndexNowRetryWait(std::string_view retryAfter, int retry);
