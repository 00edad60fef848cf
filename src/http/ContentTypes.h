// The content types the program's requests carry.
#pragma once

#include <string_view>

namespace http {

// A form (the validator's url field, the push's lines): every request's type unless
// another is given.
inline constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";
// A JSON body in UTF-8 (the IndexNow submission).
inline constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";

}  // namespace http
