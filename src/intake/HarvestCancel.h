// The cancel of a sitemap fetch: set by whoever started it (from any thread), read by the
// harvest before each request and by the download between the chunks it reads.
#pragma once

#include <atomic>
#include <string_view>

class HarvestCancel {
 public:
  void Cancel() noexcept { cancelled_.store(true); }
  [[nodiscard]] bool cancelled() const noexcept { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

// The failure text of a download stopped by a cancel.
inline constexpr std::string_view kFetchCancelled = "已取消";
