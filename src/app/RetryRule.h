// Which rows the retry list leaves out: those whose push went through now or before.
#pragma once

#include <string_view>

// True for the submission worker's column-2 texts of an accepted push and of a URL
// already in the success log.
[[nodiscard]] bool RowNeedsNoRetry(std::string_view returned);
