// Percent-encoding of a form value (application/x-www-form-urlencoded), so that an
// address holding &, +, #, % or spaces reaches the validator whole.
#pragma once

#include <string>
#include <string_view>

// Letters, digits and * - . _ stay; a space becomes +; every other byte becomes %XX.
[[nodiscard]] std::string EncodeFormValue(std::string_view bytes);
