// The content types the program's requests carry.
#pragma once

#include <string_view>

namespace http {

// A form (the validator's url field, the push's lines): every request's type unless
// another is given.
inline constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";

}  // namespace http
