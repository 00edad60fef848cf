// The claims on URLs in flight and this run's accepted URLs.
#include "submit/UrlClaims.h"

ClaimResult UrlClaims::TryClaim(std::string_view url) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key(url);
  if (accepted_.count(key) != 0) return ClaimResult::kAccepted;
  if (!inFlight_.insert(key).second) return ClaimResult::kInFlight;
  return ClaimResult::kClaimed;
}

ClaimResult UrlClaims::Claim(std::string_view url) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string key(url);
  released_.wait(lock, [&] { return inFlight_.count(key) == 0; });
  if (accepted_.count(key) != 0) return ClaimResult::kAccepted;
  inFlight_.insert(key);
  return ClaimResult::kClaimed;
}

void UrlClaims::Release(std::string_view url, bool accepted) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string key(url);
    inFlight_.erase(key);
    if (accepted) accepted_.insert(key);
  }
  released_.notify_all();
}

bool UrlClaims::WasAccepted(std::string_view url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_.count(std::string(url)) != 0;
}

std::size_t UrlClaims::InFlight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_.size();
}
