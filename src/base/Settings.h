// The settings kept between runs in mip_push.ini beside the program: the two addresses,
// the batch's number of workers, the window's place and IndexNow's key and addresses.
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

inline constexpr std::string_view kSettingsSection = "mip_push";
inline constexpr std::string_view kKeyApiUrl = "apiurl";
inline constexpr std::string_view kKeyXmlUrl = "xmlurl";
// How many rows a batch submits at once (ThreadCount.h says which values count).
inline constexpr std::string_view kKeyThreads = "threads";
// Where the window stood when it was closed (ui/WindowPlace.h says how it is written).
inline constexpr std::string_view kKeyWindow = "window";
// IndexNow is on when the key is set (base/IndexNowKey.h says which keys count); the key
// location is optional (the key file then stands there instead of at each host's root),
// and the endpoint has a default.
inline constexpr std::string_view kKeyIndexNowKey = "indexnow_key";
inline constexpr std::string_view kKeyIndexNowKeyLocation = "indexnow_keylocation";
inline constexpr std::string_view kKeyIndexNowUrl = "indexnow_url";
inline constexpr std::string_view kDefaultIndexNowUrl = "https://api.indexnow.org/indexnow";

// The value under key in section mip_push; empty when the file, section or key is missing.
[[nodiscard]] Text ReadSetting(std::string_view key);
// Stores the value (an empty one keeps the key); failures are silent.
void WriteSetting(std::string_view key, std::string_view value);

// The same, for the settings file in another folder.
[[nodiscard]] Text ReadSettingIn(const std::wstring& folder, std::string_view key);
void WriteSettingIn(const std::wstring& folder, std::string_view key, std::string_view value);
