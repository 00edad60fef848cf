// The claims on URLs in flight and this run's accepted URLs.
#include "submit/UrlClaims.h"

// Keeps one mutex-guarded table of URLs: a claim marks an entry in flight, and Release either
// turns it into a lasting accepted entry or erases it. Claim sleeps on the condition variable that
// Release and WakeWaiters signal. Each kClaimed needs its own Release, or later Claims of that URL
// wait until stopped.
ClaimResult UrlClaims::TryClaim(std::string_view url) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = urls_.find(url);
  if (it == urls_.end()) it = urls_.emplace(std::string(url), State{}).first;
  if (it->second.accepted) return ClaimResult::kAccepted;
  if (it->second.inFlight) return ClaimResult::kInFlight;
  it->second.inFlight = true;
  ++inFlight_;
  return ClaimResult::kClaimed;
}

ClaimResult UrlClaims::Claim(std::string_view url, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto held = [&] {
    const auto it = urls_.find(url);
    return it != urls_.end() && it->second.inFlight;
  };
  if (held() && !stop.load()) {
    ++waiting_;
    released_.wait(lock, [&] { return !held() || stop.load(); });
    --waiting_;
  }
  // Looked up afresh, because the wait lets go of the mutex and a Release without acceptance
  // erases the entry.
  auto it = urls_.find(url);
  // Tested before stop, so a stopped row whose URL was accepted still reports kAccepted.
  if (it != urls_.end() && it->second.accepted) return ClaimResult::kAccepted;
  if (stop.load()) return ClaimResult::kCancelled;
  if (it == urls_.end()) it = urls_.emplace(std::string(url), State{}).first;
  it->second.inFlight = true;
  ++inFlight_;
  return ClaimResult::kClaimed;
}

void UrlClaims::Release(std::string_view url, bool accepted) noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = urls_.find(url);
    // A repeated Release stops here, so inFlight_ is lowered once per claim.
    if (it == urls_.end() || !it->second.inFlight) return;
    it->second.inFlight = false;
    --inFlight_;
    if (accepted) it->second.accepted = true;
    if (!it->second.accepted) urls_.erase(it);
  }
  // Wakes all, since rows waiting for different URLs share this condition variable.
  released_.notify_all();
}

void UrlClaims::WakeWaiters() noexcept {
  // Taken and left, so that a row between its look at the flag and its wait hears this.
  { std::lock_guard<std::mutex> lock(mutex_); }
  released_.notify_all();
}

bool UrlClaims::WasAccepted(std::string_view url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = urls_.find(url);
  return it != urls_.end() && it->second.accepted;
}

std::size_t UrlClaims::InFlight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

std::size_t UrlClaims::Waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}
