// "验证"'s fetch of the IndexNow key file, over the network floor's GET.
#pragma once

#include <stop_token>

#include "base/Text.h"
#include "ui/IndexNowSetup.h"

// The key file at the address: at most 64 KiB within 30 s (a key file holds the key
// alone); a stop asked for ends the wait at once. Any thread.
[[nodiscard]] FetchedKeyFile FetchKeyFile(const Text& address, std::stop_token stop);
