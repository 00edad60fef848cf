// A validator's error list (a JSON array of objects with a "message" member) made
// readable for the cell tip: its messages, one per line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The messages of the list in order, joined by CR LF; nothing when the text is not
// such a list (not JSON, not an array, empty, or an element without a string message).
// Text and result are UTF-8.
[[nodiscard]] std::optional<std::string> ErrorListMessages(std::string_view utf8);
