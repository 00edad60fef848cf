// The site's proof that it owns the IndexNow key: the key file's address for an origin
// and whether the file's text holds the key; and which URLs a key file at a set
// location covers (those under its folder). Pure: addresses and the file are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "base/IndexNowKey.h"  // KeyFileHoldsKey, the check of a key file's text
#include "submit/IndexNowBody.h"

// The key file of origin: keyLocation when it is set, else {scheme}://{host}/{key}.txt.
[[nodiscard]] std::string KeyFileAddress(const IndexNowOrigin& origin, std::string_view key,
                                         std::string_view keyLocation);

// Whether a key file at keyLocation covers url: the same scheme and host (in any letter
// case) and url's path under the key file's folder (the path up to its last "/"). The
// key file at the host's root covers every URL of the host.
[[nodiscard]] bool KeyLocationCovers(std::string_view keyLocation, std::string_view url);
