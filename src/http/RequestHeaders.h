// The request header block every request carries: the caller's lines, then each
// default line whose key they do not already hold.
#pragma once

#include <string_view>

#include "base/Text.h"
#include "http/ContentTypes.h"

namespace http {

// The default Content-Type line names contentType.
[[nodiscard]] Text BuildRequestHeaders(std::string_view extraHeaders, std::string_view cookies,
                                       std::string_view contentType = kFormContentType);

}  // namespace http
