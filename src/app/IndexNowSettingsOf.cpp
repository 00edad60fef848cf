// IndexNow's settings from the kept values.
#include "app/IndexNowSettingsOf.h"

#include "base/Settings.h"

std::optional<IndexNowSettings> IndexNowSettingsOf(std::string_view key, std::string_view keyLocation,
                                                   std::string_view url) {
  IndexNowSettings settings{TrimText(key), TrimText(keyLocation), TrimText(url)};
  if (settings.key.empty()) return std::nullopt;
  if (settings.url.empty()) settings.url = Text(kDefaultIndexNowUrl);
  return settings;
}
