// IndexNow's settings as a batch takes them from mip_push.ini's three indexnow_* values,
// and the list column their results go to.
#pragma once

#include <optional>
#include <string_view>

#include "submit/IndexNowReport.h"

// The list's fourth column (after submit/SubmitRow.h's three).
inline constexpr int kColumnIndexNow = 3;

// On when the key is set: the values trimmed, an empty endpoint the default one. None
// for an empty key.
[[nodiscard]] std::optional<IndexNowSettings> IndexNowSettingsOf(std::string_view key, std::string_view keyLocation,
                                                                 std::string_view url);
