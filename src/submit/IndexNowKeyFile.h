// The site's proof that it owns the IndexNow key: the key file's address for an origin
// and whether the file's text holds the key; and which URLs a key file at a set
// location covers (those under its folder). Pure: addresses and the file are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "submit/IndexNowBody.h"

// The key file of origin: keyLocation when it is set, else {scheme}://{host}/{key}.txt.
[[nodiscard]] std::string KeyFileAddress(const IndexNowOrigin& origin, std::string_view key,
                                         std::string_view keyLocation);

// Whether the key file's bytes hold exactly the key: a UTF-8 byte order mark and white
// space (spaces, tabs, line ends) around it are allowed, nothing else.
[[nodiscard]] bool KeyFileHoldsKey(std::string_view file, std::string_view key);

// Whether a key file at keyLocation covers url: the same scheme and host (in any letter
// case) and url's path under the key file's folder (the path up to its last "/"). The
// key file at the host's root covers every URL of the host.
[[nodiscard]] bool KeyLocationCovers(std::string_view keyLocation, std::string_view url);
