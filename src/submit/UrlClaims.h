// Which URLs are being submitted right now and which were accepted in this run of the
// program, so that no URL is pushed twice: a row whose URL another worker holds waits
// for that row's outcome, and a URL accepted once counts as logged from then on.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

enum class ClaimResult {
  kClaimed,   // the caller holds the URL now and must Release it
  kAccepted,  // accepted earlier in this run: it counts as logged
  kInFlight,  // (TryClaim only) another row holds it
};

class UrlClaims {
 public:
  // Does not wait: kInFlight when another row holds the URL.
  [[nodiscard]] ClaimResult TryClaim(std::string_view url);
  // Waits while another row holds the URL; then kAccepted when that row's push was
  // accepted, else kClaimed.
  [[nodiscard]] ClaimResult Claim(std::string_view url);
  // Gives the URL back; accepted adds it to this run's accepted URLs. Wakes the rows
  // waiting for it.
  void Release(std::string_view url, bool accepted);
  [[nodiscard]] bool WasAccepted(std::string_view url) const;
  [[nodiscard]] std::size_t InFlight() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::unordered_set<std::string> inFlight_;
  std::unordered_set<std::string> accepted_;
};
