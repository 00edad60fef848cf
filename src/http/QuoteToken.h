// The token that stands for a double quote in patterns and markers written without quotes.
#pragma once

#include <string_view>

namespace http {

// "#引号" in GBK: five bytes.
inline constexpr std::string_view kQuoteToken = "#引号";

}  // namespace http
