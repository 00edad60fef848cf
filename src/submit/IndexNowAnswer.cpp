// The IndexNow answers' meanings and the waits after a 429.
#include "submit/IndexNowAnswer.h"

IndexNowVerdict IndexNowVerdictOf(int status, std::string_view statusText) {
  switch (status) {
    case 200: return {IndexNowOutcome::kSubmitted, Text(kTextIndexNowSubmitted)};
    case 202: return {IndexNowOutcome::kReceived, Text(kTextIndexNowReceived)};
    case 400: return {IndexNowOutcome::kFailed, Text(kTextIndexNowBadRequest)};
    case 403: return {IndexNowOutcome::kFailed, Text(kTextIndexNowKeyNotValid)};
    case 422: return {IndexNowOutcome::kFailed, Text(kTextIndexNowUnprocessable)};
    case 429: return {IndexNowOutcome::kFailed, Text(kTextIndexNowTooManyRequests)};
    case 0: return {IndexNowOutcome::kFailed, ConcatText(kTextIndexNowNotSubmittedPrefix, statusText)};
    default: break;
  }
  return {IndexNowOutcome::kFailed, ConcatText(kTextIndexNowRefusedPrefix, statusText)};
}

std::optional<std::chrono::seconds> IndexNowRetryWait(std::string_view retryAfter, int retry) {
  while (!retryAfter.empty() && (retryAfter.front() == ' ' || retryAfter.front() == '\t')) retryAfter.remove_prefix(1);
  while (!retryAfter.empty() && (retryAfter.back() == ' ' || retryAfter.back() == '\t')) retryAfter.remove_suffix(1);
  bool digits = !retryAfter.empty();
  long long seconds = 0;
  for (const char c : retryAfter) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    // Past the longest wait already: the rest of the digits change nothing.
    if (seconds <= kIndexNowLongestWait.count()) seconds = seconds * 10 + (c - '0');
  }
  if (!digits) {
    // 2, 4, 8 s: doubled each time, as a server that gives no time is most often asked.
    const int shift = retry < 1 ? 1 : (retry > kIndexNowRetries ? kIndexNowRetries : retry);
    return std::chrono::seconds(1LL << shift);
  }
  if (seconds > kIndexNowLongestWait.count()) return std::nullopt;
  return std::chrono::seconds(seconds);
}
