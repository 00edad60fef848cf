// Which URLs are being submitted right now and which were accepted in this run of the
// program, so that no URL is pushed twice: a row whose URL another worker holds waits
// for that row's outcome, and a URL accepted once counts as logged from then on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

enum class ClaimResult {
  kClaimed,    // the caller holds the URL now and must Release it
  kAccepted,   // accepted earlier in this run: it counts as logged
  kInFlight,   // (TryClaim only) another row holds it
  kCancelled,  // (Claim only) the stop came while the row waited: not held
};

class UrlClaims {
 public:
  // Does not wait: kInFlight when another row holds the URL.
  [[nodiscard]] ClaimResult TryClaim(std::string_view url);
  // Waits while another row holds the URL; then kAccepted when that row's push was
  // accepted, else kClaimed. Gives up with kCancelled once stop is set (WakeWaiters
  // makes the waiting rows look at it).
  [[nodiscard]] ClaimResult Claim(std::string_view url, const std::atomic<bool>& stop);
  // Gives the URL back; accepted adds it to this run's accepted URLs. Wakes the rows
  // waiting for it. Allocates nothing, so it may run in a destructor.
  void Release(std::string_view url, bool accepted) noexcept;
  // Wakes every waiting row, to look at its stop flag.
  void WakeWaiters() noexcept;
  [[nodiscard]] bool WasAccepted(std::string_view url) const;
  [[nodiscard]] std::size_t InFlight() const;
  // How many rows wait in Claim right now.
  [[nodiscard]] std::size_t Waiting() const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct State {
    bool inFlight = false;
    bool accepted = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable released_;
  // One entry a URL, made when it is first claimed: a release only changes or erases
  // it, so giving a URL back never allocates.
  std::unordered_map<std::string, State, Hash, std::equal_to<>> urls_;
  std::size_t inFlight_ = 0;
  std::size_t waiting_ = 0;
};
